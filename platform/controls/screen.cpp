/*
 * Holds the global Screen pointer and the TScreen methods that need window state: finding a
 * control's monitor and the focused control.
 */
#include "platform/controls/screen.h"

#include "platform/controls/win_control.h"
#include "platform/controls/window_system.h"

ZERVA_PUBLISHED(TScreen)

TScreen* Screen = nullptr;

TMonitor* TScreen::MonitorFromWindow(const TWinControl* control, TMonitorDefaultTo d) const {
  // Without a control there is no rectangle to match, so modes other than mdNull take monitor 0.
  if (!control) return d == mdNull ? nullptr : Monitors(0);
  TPoint origin = control->ClientOrigin();
  return ::MonitorFromRect(Bounds(origin.x, origin.y, control->Width(), control->Height()), d);
}

TWinControl* TScreen::ActiveControl() const {
  return FocusedControl();
}
