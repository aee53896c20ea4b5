// The drag object of a dimension title item while it is dragged to pivot
// the grid, and the scroll bar control of which the grid keeps two.
//
// The grid owns its one drag object; the drag object borrows the title item
// and forgets it when the item is destroyed during the drag (the grid's free
// notification clears Control), after which it leaves the item alone.
#pragma once

#include "platform/controls/drag_manager.h"
#include "platform/controls/scroll_bar.h"

class TZervaGrid;
class TDimFilterItem;
class TWinControl;

class TZervaDragObject : public TDragControlObject {
 public:
  explicit TZervaDragObject(TDimFilterItem* item);
  // Targets see the drag object itself, by which the grid knows its drag.
  TObject* DragSource() override { return this; }
  // Nothing once Control is cleared.
  void Finished(TObject* target, int x, int y, bool accepted) override;
  void EndDrag(TObject* target, int x, int y) override;
};

// A scroll bar that never takes the tab stop and repaints itself when it is
// resized or only its range changes.
class TKVScrollBar : public TScrollBar {
  ZERVA_CLASS(TKVScrollBar, TScrollBar)
  explicit TKVScrollBar(TZervaGrid* owner);

  void Dispatch(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
};

// The control exists, has a window, and its window is enabled and visible.
bool IsControlShowing(TWinControl* control);
