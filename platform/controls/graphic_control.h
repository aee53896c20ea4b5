// TGraphicControl: a control without a window of its own. Its parent
// window hit-tests it, hands it the mouse messages over its area (in its
// own client coordinates) and paints it, in z-order, after painting itself.
#pragma once

#include "platform/controls/control_canvas.h"
#include "platform/controls/win_control.h"

class TGraphicControl : public TControl {
  ZERVA_CLASS(TGraphicControl, TControl)

  explicit TGraphicControl(TComponent* owner);

  TCanvas* Canvas() { return &canvas_; }
  void Dispatch(TMessage& Message) override;

 protected:
  // Paints the control on Canvas, whose clip box is the area to paint.
  virtual void Paint() {}

 private:
  TControlCanvas canvas_;
};
