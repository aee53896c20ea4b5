#include "platform/controls/custom_control.h"

#include "platform/classes/held.h"

ZERVA_PUBLISHED(TCustomControl)

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {
  canvas_.SetControl(this);
}

void TCustomControl::PaintWindow(HDC dc) {
  canvas_.Lock();
  canvas_.SetHandle(dc);
  // A handler the painting calls may free the control: the error that ends
  // the painting then passes without touching it.
  const THeld<TCustomControl> self(this);
  try {
    Paint();
  } catch (...) {
    if (self) {
      canvas_.SetHandle(nullptr);
      canvas_.Unlock();
    }
    throw;
  }
  if (!self) return;
  canvas_.SetHandle(nullptr);
  canvas_.Unlock();
}
