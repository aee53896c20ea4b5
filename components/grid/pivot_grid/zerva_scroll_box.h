// TZervaScrollBox: a scroll box that never scrolls by itself to bring a
// control into view (focusing a child leaves it where it is).
#pragma once

#include "platform/controls/common_controls.h"

class TZervaScrollBox : public TScrollBox {
  ZERVA_CLASS(TZervaScrollBox, TScrollBox)
  explicit TZervaScrollBox(TComponent* owner) : TScrollBox(owner) {}

  void AutoScrollInView(TControl*) override {}
};
