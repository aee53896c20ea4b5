// Synthetic mouse and keyboard input, routed as the window system routes
// real input, and delivered at once (as if the message loop had pumped it).
//
// Mouse: the captured window gets every mouse message; otherwise the
// topmost showing, enabled window under the point. WM_NCHITTEST and
// WM_SETCURSOR (LParam (message << 16) | HTCLIENT) come first while nothing
// captures the mouse. A second press of a button on the same window within
// the double-click time and rectangle is WM_xBUTTONDBLCLK when the window's
// class has CS_DBLCLKS; a press raises its top-level window above the
// others and activates it (unless it is WS_EX_NOACTIVATE). The window passes the message to the non-windowed
// child under the point (win_control.h). CM_MOUSEENTER and CM_MOUSELEAVE
// follow the control under the mouse; releasing the right button sends
// WM_CONTEXTMENU. The wheel goes to the focused window (else the window
// under the mouse) and on to its parents until one handles it.
//
// Keyboard: keys go to the focused window: CN_KEYDOWN first, and a
// non-zero answer stops the key there; else WM_KEYDOWN, then the character
// the key makes (CN_CHAR, then WM_CHAR unless CN_CHAR answered non-zero).
// With Alt down the SYS forms are used and no character is made. The
// key-state table follows every press and release.
//
// A running drag (drag_manager.h) sees mouse moves, releases, the right
// button and Escape first.
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/win_control.h"

namespace headless {

// A point in control's client coordinates, on screen.
TPoint screen_point(const TControl* control, int x, int y);

void mouse_move(TPoint screen);
void mouse_down(TPoint screen, TMouseButton button = mbLeft);
void mouse_up(TPoint screen, TMouseButton button = mbLeft);
// Press and release at one point.
void click(TPoint screen, TMouseButton button = mbLeft);
// Two clicks at one point and one clock time.
void double_click(TPoint screen);
// A wheel turn of delta (WHEEL_DELTA per notch; negative: towards the
// user) at the cursor position.
void wheel(int delta);

void key_down(uint16_t vk);
void key_up(uint16_t vk);
// Holds the shift keys of shift, presses and releases vk, releases them.
void press_key(uint16_t vk, TShiftState shift = {});
// Each character as CN_CHAR/WM_CHAR to the focused window.
void type_text(const AnsiString& text);

// The control under the mouse, as CM_MOUSEENTER last told it.
TControl* hovered_control();

}  // namespace headless

// For the window system and the drag manager.
namespace headless_input {

// The deepest showing window under the screen point whose parents are all
// enabled (allow_disabled: enabled or not).
TWinControl* window_at(TPoint screen, bool allow_disabled);
void reset();
void forget(TControl* control);

}  // namespace headless_input
