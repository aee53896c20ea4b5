// TMouse: the mouse as the components read it: the cursor position, the
// control holding the capture and the wheel's scroll lines (3). Mouse is
// the process's one instance; it keeps no state of its own.
#pragma once

#include "platform/controls/window_system.h"

class TMouse {
 public:
  TPoint CursorPos() const;
  void SetCursorPos(TPoint p);
  HWND Capture() const { return GetCapture(); }
  void SetCapture(HWND hwnd) { ::SetCapture(hwnd); }
  int WheelScrollLines() const;
  bool WheelPresent() const { return true; }
  int DragThreshold() const;
};

extern TMouse* const Mouse;
