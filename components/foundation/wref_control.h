// TWRefControl: a custom control that can be weakly referenced
// (weak_reference.h); it adds only a holder, with a pool of its own.
#pragma once

#include "components/foundation/weak_reference.h"
#include "platform/controls/custom_control.h"

class TWRefControl : public TCustomControl {
  ZERVA_CLASS(TWRefControl, TCustomControl)

  using wref_root = TWRefControl;
  explicit TWRefControl(TComponent* owner) : TCustomControl(owner) {}
  WRefPassive::TWeakRefHolder<TWRefControl> wref_holder{this};
};
