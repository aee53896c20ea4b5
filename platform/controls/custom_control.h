// TCustomControl: the base of windowed controls that paint themselves.
// Headless: nothing is painted, so it adds nothing to TWinControl yet.
#pragma once

#include "platform/controls/win_control.h"

class TCustomControl : public TWinControl {
  ZERVA_CLASS(TCustomControl, TWinControl)

  explicit TCustomControl(TComponent* owner) : TWinControl(owner) {}
};
