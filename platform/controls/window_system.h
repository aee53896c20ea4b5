// The headless window system: the window table, sent and posted messages,
// focus, capture, the key-state table, the cursor and timers on the test
// clock, under their Win32 names.
//
// A window is a windowed control's handle (win_control.h) or a utility
// window made by AllocateHWnd around a message closure. Handles are never
// reused, so a message for a destroyed window finds no window and is
// dropped: posted messages and timers of a window die with it.
//
// Time is the test clock: it starts at an arbitrary value and moves only
// when advanced (headless::advance_clock), so timers and double-click
// timing are repeatable. Main thread only; nothing opens a display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/controls/control.h"
#include "platform/controls/messages.h"
#include "platform/rtl/win32.h"

using SHORT = int16_t;
using UINT_PTR = uintptr_t;
using TIMERPROC = void (*)(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);

// ---- windows
// The windowed control of a handle; null for a utility window or a handle
// that names no window (any more).
TWinControl* FindControl(HWND hwnd);
BOOL IsWindow(HWND hwnd);
HWND GetParent(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
// GWL_STYLE and GWL_EXSTYLE are kept per window; other indexes answer 0.
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
// GCL_STYLE: the class style the window was made with (CS_DBLCLKS ...).
DWORD GetClassLong(HWND hwnd, int index);
DWORD SetClassLong(HWND hwnd, int index, LONG value);
// Moves, sizes, shows or hides the window's control as the SWP_ flags say.
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
// Accepted; the stand-in's scroll bars are the controls' own state.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
// A window around proc, for objects that are not controls (the application,
// timers); DeallocateHWnd destroys it.
HWND AllocateHWnd(const TWndMethod& proc);
void DeallocateHWnd(HWND hwnd);

// ---- messages
// Delivers the message to the window's WindowProc now; 0 for no window.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// Queues the message (hwnd 0: a thread message); false for a handle that
// names no window.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// Delivers the oldest posted message (thread messages go to the message
// hook of application.h); false when the queue is empty. Messages for
// windows destroyed since they were posted are dropped unseen.
bool DispatchPostedMessage();
size_t PostedMessageCount();
// The test clock at the last message taken from the queue or sent as input.
DWORD GetMessageTime();

// ---- painting
// Adds rect (client coordinates; null: the whole client area) to the
// window's update region; the paint pass sends WM_ERASEBKGND (when erase)
// and WM_PAINT.
BOOL InvalidateRect(HWND hwnd, const TRect* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const TRect* rect);
// The bounding box of the update region; false when it is empty.
BOOL GetUpdateRect(HWND hwnd, TRect* rect, BOOL erase);
// Paints the window now if it has an update region.
BOOL UpdateWindow(HWND hwnd);
// Paints every window with an update region, parents before children;
// false when there was none.
bool PaintInvalidWindows();

// ---- focus and capture
HWND GetFocus();
// Moves the focus (WM_KILLFOCUS to the old window, WM_SETFOCUS to the new,
// each carrying the other; CM_EXIT and CM_ENTER to the controls left and
// entered); answers the window that had it. Hidden or disabled windows
// cannot take it.
HWND SetFocus(HWND hwnd);
// The control the focus is in, or null.
TWinControl* FocusedControl();
// The active window: the top-level window the user works in. Activating
// another first tells the one active before (WM_ACTIVATE WA_INACTIVE,
// LParam the window activated), then the new one (WA_ACTIVE, LParam the
// one left); a mouse press activates the top-level window it lands in.
// Answers the window active before. A destroyed window is just no longer
// active.
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
HWND GetCapture();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
// The control that captures the mouse, windowed or not (its parent window
// holds the system capture).
TControl* GetCaptureControl();
void SetCaptureControl(TControl* control);

// ---- keyboard and mouse state
// High bit set while the key is down, low bit toggled at each press.
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);
TShiftState KeyboardStateToShiftState();
// Shift and Ctrl from the key-state table, Alt from bit 29 of key_data.
TShiftState KeyDataToShiftState(int32_t key_data);
BOOL GetCursorPos(TPoint* point);
BOOL SetCursorPos(int x, int y);
// The cursor last set on screen (WM_SETCURSOR's answer).
TCursor GetCurrentCursor();
void SetCurrentCursor(TCursor cursor);
// Cursor handles name the cursor ids (TScreen::Cursors gives them out).
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
HCURSOR CursorHandle(TCursor cursor);
// crDefault for a handle that names no cursor.
TCursor CursorOfHandle(HCURSOR handle);
// Shows the cursor; answers the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The display counter of ShowCursor (shown while >= 0).
int ShowCursor(BOOL show);
inline constexpr DWORD CURSOR_SHOWING = 0x00000001;
struct CURSORINFO {
  DWORD cbSize = sizeof(CURSORINFO);
  DWORD flags = 0;
  HCURSOR hCursor = nullptr;
  TPoint ptScreenPos;
};
// False without info or with a cbSize that is not the structure's.
BOOL GetCursorInfo(CURSORINFO* info);
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms);
// Recorded (headless::beeps); nothing sounds.
BOOL MessageBeep(UINT type);

// ---- timers
// Starts or restarts a timer: WM_TIMER (WParam id) to hwnd every elapse ms of
// the test clock; with proc, proc is called instead. hwnd 0 makes a thread
// timer with a fresh id. Answers the id, 0 for an unknown window.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// The test side of the window system.
namespace headless {

DWORD clock();
// Moves the clock forward ms milliseconds, stopping at every timer that
// falls due on the way: posted messages are delivered first, then the
// timer fires, so a 60 ms timer fires twice in 130 ms.
void advance_clock(DWORD ms);
// Posted messages, timers, key states, capture, focus and the dialog
// scripts (dialog_hooks.h) all cleared; for the end of a test.
void reset();
size_t beeps();
// Live top-level windows, topmost first.
size_t top_level_count();

}  // namespace headless

// For the controls: window table upkeep and update regions.
namespace window_system {

void register_window(HWND hwnd, TWinControl* control);
// The window's timers, focus and capture go with it; its posted messages
// are dropped when they come up.
void unregister_window(HWND hwnd);
// A top-level window moves to the top of the window stack.
void raise_window(HWND hwnd);
// Every top-level window, topmost first.
const std::vector<HWND>& top_level_windows();
// Forgets every reference to a control that is being destroyed (capture,
// hover, drag).
void control_destroyed(TControl* control);
// Marks the clock for the message being delivered now.
void stamp_message_time();
// The key-state table: a press toggles the key's low bit.
void set_key(uint16_t vk, bool down);

}  // namespace window_system
