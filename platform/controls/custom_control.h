// TCustomControl: the base of windowed controls that paint themselves: the
// paint pass calls Paint, then paints the non-windowed children over it.
#pragma once

#include "platform/controls/win_control.h"

class TCustomControl : public TWinControl {
  ZERVA_CLASS(TCustomControl, TWinControl)

  explicit TCustomControl(TComponent* owner) : TWinControl(owner) {}

 protected:
  virtual void Paint() {}
  // While Paint runs: the area to paint, in client coordinates.
  TRect PaintClipRect() const { return paint_dc_ ? paint_dc_->ClipRect : ClientRect(); }
  void PaintWindow(TPaintDC& dc) override;

 private:
  const TPaintDC* paint_dc_ = nullptr;
};
