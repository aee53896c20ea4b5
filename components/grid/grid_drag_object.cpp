/*
 * Guards the end of a title drag and supplies small scroll bar and window helpers.
 */
#include "components/grid/grid_drag_object.h"

#include "components/grid/dim_filter_item.h"
#include "components/grid/zerva_grid.h"

TZervaDragObject::TZervaDragObject(TDimFilterItem* item) : TDragControlObject(item) {}

// Without a Control the base ending is skipped altogether; EndDrag keeps the same rule.
void TZervaDragObject::Finished(TObject* target, int x, int y, bool accepted) {
  if (Control) TDragControlObject::Finished(target, x, y, accepted);
}

void TZervaDragObject::EndDrag(TObject* target, int x, int y) {
  if (Control) TDragControlObject::EndDrag(target, x, y);
}

ZERVA_PUBLISHED(TKVScrollBar)

TKVScrollBar::TKVScrollBar(TZervaGrid* owner) : TScrollBar(owner) {}

void TKVScrollBar::Dispatch(TMessage& Message) { TScrollBar::Dispatch(Message); }

void TKVScrollBar::CreateParams(TCreateParams& params) { TScrollBar::CreateParams(params); }

// Tests for a window handle, not for visibility; null gives false.
bool IsControlShowing(TWinControl* control) { return control && control->HandleAllocated(); }
