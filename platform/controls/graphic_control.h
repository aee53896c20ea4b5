// TGraphicControl: a control without a window of its own. Its parent
// window hit-tests it, hands it the mouse messages over its area (in its
// own client coordinates) and paints it, in z-order, after painting itself.
#pragma once

#include "platform/controls/win_control.h"

class TGraphicControl : public TControl {
  ZERVA_CLASS(TGraphicControl, TControl)

  explicit TGraphicControl(TComponent* owner) : TControl(owner) {}

  void Dispatch(TMessage& Message) override;

 protected:
  // Paints the control; the paint pass's area is PaintClipRect().
  virtual void Paint() {}
  // While Paint runs: the area to paint, in client coordinates.
  TRect PaintClipRect() const { return paint_dc_ ? paint_dc_->ClipRect : ClientRect(); }

 private:
  const TPaintDC* paint_dc_ = nullptr;
};
