#include "platform/controls/graphic_control.h"

ZERVA_PUBLISHED(TGraphicControl)

void TGraphicControl::Dispatch(TMessage& m) {
  if (m.Msg != WM_PAINT) {
    TControl::Dispatch(m);
    return;
  }
  TPaintDC whole{nullptr, ClientRect(), {Left(), Top()}};
  const TPaintDC* previous = paint_dc_;
  paint_dc_ = m.WParam ? reinterpret_cast<const TPaintDC*>(m.WParam) : &whole;
  try {
    Paint();
  } catch (...) {
    paint_dc_ = previous;
    throw;
  }
  paint_dc_ = previous;
}
