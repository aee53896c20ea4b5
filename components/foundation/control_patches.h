// Fixes for the stacking order of non-windowed controls and for the styles
// of windowed controls that host other controls. Main thread; no state.
#pragma once

#include "platform/controls/win_control.h"

namespace z_vcl_patch {

// Top: last in the parent's list of non-windowed controls; bottom: first.
// Nothing without a parent.
void SetControlZOrder(TControl* control, bool top);
// Moves a non-windowed control to position (clamped to the list) among its
// parent's non-windowed controls and repaints it there; nothing for a
// windowed control or one without a parent.
void SetControlZOrderPosition(TControl* control, int position);
// Every windowed control below control, at any depth, stops accepting
// controls at design time.
void FixAcceptsFlag(TWinControl* control);
// Every windowed control at or below control that has a windowed child and a
// window gets WS_EX_CONTROLPARENT, so dialog navigation enters it.
void Fix_CONTROLPARENT_Style(TWinControl* control);

}  // namespace z_vcl_patch
