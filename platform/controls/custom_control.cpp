#include "platform/controls/custom_control.h"

ZERVA_PUBLISHED(TCustomControl)

void TCustomControl::PaintWindow(TPaintDC& dc) {
  const TPaintDC* previous = paint_dc_;
  paint_dc_ = &dc;
  try {
    Paint();
  } catch (...) {
    paint_dc_ = previous;
    throw;
  }
  paint_dc_ = previous;
}
