// TScreen: the state of the display that is shared by the whole application:
// the cursor shown over every window (crDefault: each control's own), the
// size of the screen and its monitors (monitor.h), and the control that has
// the focus. Headless: the cursor is state only; 96 pixels per inch.
//
// Screen is the process's one screen object. The host application creates it
// at start-up and frees it at shut-down; a process without a display leaves
// it null, and callers check for that. Main thread only.
#pragma once

#include "platform/classes/component.h"
#include "platform/controls/cursor.h"
#include "platform/controls/monitor.h"
#include "platform/controls/window_system.h"

class TWinControl;

class TScreen : public TComponent {
  ZERVA_CLASS(TScreen, TComponent)

  explicit TScreen(TComponent* owner) : TComponent(owner) {}

  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor) { cursor_ = cursor; }
  // The handle of a cursor id, for ::SetCursor.
  HCURSOR Cursors(TCursor cursor) const { return CursorHandle(cursor); }

  // The primary monitor's size.
  int Width() const { return PrimaryMonitorBounds().Width(); }
  int Height() const { return PrimaryMonitorBounds().Height(); }
  int PixelsPerInch() const { return 96; }
  TRect WorkAreaRect() const { return PrimaryMonitorWorkArea(); }
  TRect DesktopRect() const { return VirtualScreenBounds(); }
  int MonitorCount() const { return ::MonitorCount(); }
  // EListError outside 0..MonitorCount()-1.
  TMonitor* Monitors(int index) const { return MonitorByIndex(index); }
  TMonitor* MonitorFromPoint(TPoint p, TMonitorDefaultTo d = mdNearest) const {
    return ::MonitorFromPoint(p, d);
  }
  TMonitor* MonitorFromRect(const TRect& r, TMonitorDefaultTo d = mdNearest) const {
    return ::MonitorFromRect(r, d);
  }
  // The monitor showing most of the control (its screen rectangle).
  TMonitor* MonitorFromWindow(const TWinControl* control, TMonitorDefaultTo d = mdNearest) const;
  // The windowed control with the focus, or null.
  TWinControl* ActiveControl() const;

 private:
  TCursor cursor_ = crDefault;
};

extern TScreen* Screen;
