// TControlCanvas: the canvas of a control. During the paint pass it draws
// through the pass's context; at other times it asks for a context over the
// control's client area on its window (none while the control's window has
// no handle: then drawing raises, as on any canvas without a context).
#pragma once

#include "platform/graphics/canvas.h"

class TControl;

class TControlCanvas : public TCanvas {
  ZERVA_CLASS(TControlCanvas, TCanvas)

  TControlCanvas() = default;

  TControl* Control() const { return control_; }
  void SetControl(TControl* control);

 protected:
  void CreateHandle() override;

 private:
  TControl* control_ = nullptr;
};
