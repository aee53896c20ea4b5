/*
 * Ties a canvas to one control; changing the control drops the old handle first, so drawing cannot
 * continue on the former control's context.
 */
#include "platform/controls/control_canvas.h"

#include "platform/controls/control.h"
#include "platform/controls/window_dc.h"

ZERVA_PUBLISHED(TControlCanvas)

void TControlCanvas::SetControl(TControl* control) {
  if (control == control_) return;
  SetHandle(nullptr);
  control_ = control;
}

void TControlCanvas::CreateHandle() {
  if (!control_) return;
  if (auto dc = window_dc::client_context(control_, nullptr)) SetOwnedHandle(std::move(dc));
}
