/*
 * Builds a hidden horizontal up-down control as a child of its grid and claims the design-time hit
 * test for it; other messages go to TUpDown.
 */
#include "components/grid/pivot_grid/dim_scroller.h"

#include "platform/controls/messages.h"

ZERVA_PUBLISHED(dim_scroller_t)

dim_scroller_t::dim_scroller_t(TWinControl* grid) : TUpDown(grid) {
  SetVisible(false);
  SetParent(grid);
  SetOrientation(udHorizontal);
  SetMin(0);
  SetMax(127);
  SetPosition(0);
  SetTag(0);
  SetIncrement(1);
}

void dim_scroller_t::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_DESIGNHITTEST) {
    Message.Result = 1;
    return;
  }
  TUpDown::Dispatch(Message);
}
