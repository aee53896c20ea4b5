#include "platform/controls/custom_control.h"

ZERVA_PUBLISHED(TCustomControl)

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {
  canvas_.SetControl(this);
}

void TCustomControl::PaintWindow(HDC dc) {
  canvas_.Lock();
  canvas_.SetHandle(dc);
  try {
    Paint();
  } catch (...) {
    canvas_.SetHandle(nullptr);
    canvas_.Unlock();
    throw;
  }
  canvas_.SetHandle(nullptr);
  canvas_.Unlock();
}
