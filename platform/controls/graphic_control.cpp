/*
 * Turns WM_PAINT into a Paint() call on a canvas bound to the device context in WParam, or to a
 * client context it obtains itself when WParam is zero; other messages go to TControl.
 */
#include "platform/controls/graphic_control.h"

#include "platform/classes/held.h"
#include "platform/controls/window_dc.h"

ZERVA_PUBLISHED(TGraphicControl)

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {
  canvas_.SetControl(this);
}

void TGraphicControl::Dispatch(TMessage& m) {
  if (m.Msg != WM_PAINT) {
    TControl::Dispatch(m);
    return;
  }
  std::unique_ptr<TDeviceContext> whole;
  HDC dc = reinterpret_cast<HDC>(m.WParam);
  if (!dc) {
    whole = window_dc::client_context(this, nullptr);
    dc = whole.get();
  }
  if (!dc) return;
  canvas_.Lock();
  canvas_.SetHandle(dc);
  // A handler the painting calls may free the control.
  const THeld<TGraphicControl> self(this);
  try {
    Paint();
  } catch (...) {
    if (self) {
      canvas_.SetHandle(nullptr);
      canvas_.Unlock();
    }
    throw;
  }
  // A freed control took canvas_ with it, so no member may be touched here.
  if (!self) return;
  canvas_.SetHandle(nullptr);
  canvas_.Unlock();
}
