// dim_scroller_t: the small up-down control at the right end of a bar of
// dimension titles that scrolls titles which do not fit. The pivot grid
// makes one per bar on demand, owns it and places it.
#pragma once

#include "platform/controls/common_controls.h"

class dim_scroller_t : public TUpDown {
  ZERVA_CLASS(dim_scroller_t, TUpDown)

  // Owned by and a child of grid: hidden, horizontal, range 0 .. 127 at 0.
  explicit dim_scroller_t(TWinControl* grid);

  // Answers the design-time hit test, so it works with the mouse in a designer.
  void Dispatch(TMessage& Message) override;
};
