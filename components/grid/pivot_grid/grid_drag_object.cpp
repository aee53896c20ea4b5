/*
 * Shields a drag from a dragged control that has gone, and sets up a scroll bar whose repainting
 * is asked for message by message. The bar's window class loses its redraw styles, so Dispatch
 * invalidates it before passing the message on.
 */
#include "components/grid/pivot_grid/grid_drag_object.h"

#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"

TZervaDragObject::TZervaDragObject(TDimFilterItem* item) : TDragControlObject(item) {}

void TZervaDragObject::Finished(TObject* target, int x, int y, bool accepted) {
  if (Control) TDragControlObject::Finished(target, x, y, accepted);
}

void TZervaDragObject::EndDrag(TObject* target, int x, int y) {
  if (Control) TDragControlObject::EndDrag(target, x, y);
}

ZERVA_PUBLISHED(TKVScrollBar)

TKVScrollBar::TKVScrollBar(TZervaGrid* owner) : TScrollBar(owner) {}

void TKVScrollBar::CreateParams(TCreateParams& params) {
  SetTabStop(false);
  TScrollBar::CreateParams(params);
  params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
  params.Style &= ~WS_TABSTOP;
}

void TKVScrollBar::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_WINDOWPOSCHANGED: {
      // Sized: the whole bar is repainted (the window class does not ask it).
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
      if (pos && !(pos->flags & SWP_NOSIZE) && HandleAllocated()) ::InvalidateRect(Handle(), nullptr, false);
      break;
    }
    case SBM_SETSCROLLINFO: {
      const auto* info = reinterpret_cast<const SCROLLINFO*>(Message.LParam);
      // An exact match: a message that also sets the page or the position does not repaint here.
      if (info && info->fMask == SIF_RANGE) Invalidate();
      break;
    }
    default: break;
  }
  TScrollBar::Dispatch(Message);
}

bool IsControlShowing(TWinControl* control) {
  // HandleAllocated() is tested first, since asking for Handle() of a control without a window
  // would create one.
  return control && control->HandleAllocated() && IsWindowEnabled(control->Handle()) &&
         IsWindowVisible(control->Handle());
}
