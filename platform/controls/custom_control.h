// TCustomControl: the base of windowed controls that paint themselves: the
// paint pass calls Paint on Canvas, then paints the non-windowed children
// over it.
#pragma once

#include "platform/controls/control_canvas.h"
#include "platform/controls/win_control.h"

class TCustomControl : public TWinControl {
  ZERVA_CLASS(TCustomControl, TWinControl)

  explicit TCustomControl(TComponent* owner);

  TCanvas* Canvas() { return &canvas_; }

 protected:
  // Paints the control on Canvas, whose clip box is the area to paint.
  virtual void Paint() {}
  void PaintWindow(HDC dc) override;

 private:
  TControlCanvas canvas_;
};
