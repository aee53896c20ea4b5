/*
 * Turns synthetic mouse and keyboard calls into window messages, sent synchronously with
 * SendMessage. A move, press or release sets the cursor position, offers the input to a running
 * drag, then goes through route(), which picks the target, updates hover and cursor and sends the
 * message. A key call updates the key table first and then addresses the focused window. Hover and
 * last-press data live in one shared TInputState. Handlers run inside these calls and may destroy
 * windows, so the code keeps handles across a send and checks them afterwards.
 */
#include "platform/controls/headless_input.h"

#include <cstdlib>

#include "platform/classes/held.h"
#include "platform/controls/drag_manager.h"
#include "platform/controls/message_frame.h"
#include "platform/controls/system_metrics.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"
#include "platform/rtl/call_out.h"

namespace {

// The press a following one is compared with to detect a double click; msg holds the plain
// button-down message, never the double-click form.
struct TLastPress {
  HWND hwnd = nullptr;
  UINT msg = 0;
  DWORD time = 0;
  TPoint pos;
};

// The pointers are not owned. hovered may be a windowless child or the window itself, while
// hovered_window is the window that contains it; forget() drops both when a control goes away.
struct TInputState {
  TControl* hovered = nullptr;
  HWND hovered_window = nullptr;
  TLastPress last;
};

// Allocated once and not deleted, so controls destroyed during program exit can still call
// forget().
TInputState& state() {
  static TInputState* s = new TInputState;
  return *s;
}

uint16_t button_key(TMouseButton b) {
  return b == mbLeft ? VK_LBUTTON : b == mbRight ? VK_RBUTTON : VK_MBUTTON;
}

// GetKeyState is negative while a key is down. A press enters the key table before its message is
// sent and a release is cleared before, so a button's own flag is set in its down message and
// absent from its up message.
WPARAM mouse_keys() {
  WPARAM keys = 0;
  if (GetKeyState(VK_LBUTTON) < 0) keys |= MK_LBUTTON;
  if (GetKeyState(VK_RBUTTON) < 0) keys |= MK_RBUTTON;
  if (GetKeyState(VK_MBUTTON) < 0) keys |= MK_MBUTTON;
  if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
  return keys;
}

TWinControl* mouse_target(TPoint screen) {
  if (HWND capture = GetCapture()) return FindControl(capture);
  return headless_input::window_at(screen, false);
}

// Sends leave and enter notices in order: WM_MOUSELEAVE to the old window, then CM_MOUSELEAVE to
// the old control, then CM_MOUSEENTER to the new one. A null window means the mouse is over
// nothing, and only the leave notices go out.
void update_hover(TWinControl* window, TPoint screen) {
  TInputState& s = state();
  TControl* now = nullptr;
  if (window) {
    now = window->ControlAtPos(window->ScreenToClient(screen), false);
    if (!now) now = window;
  }
  HWND now_window = window ? window->Handle() : nullptr;
  if (s.hovered_window && s.hovered_window != now_window) {
    // What the window left does may free the one entered: the next move
    // finds what is there then.
    const THeld<TControl> entered(now);
    SendMessage(s.hovered_window, WM_MOUSELEAVE, 0, 0);
    if (entered.went()) return;
  }
  s.hovered_window = now_window;
  if (now == s.hovered) return;
  TControl* old = s.hovered;
  // Stored before the notices go out, so a handler that asks for the hovered control gets the new
  // one. The leave handler may also free the new control or move the mouse; hovered then no longer
  // equals now and the enter notice is skipped.
  s.hovered = now;
  if (old) old->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(old));
  if (now && state().hovered == now) now->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(now));
}

// WM_NCHITTEST and WM_SETCURSOR for a mouse message about to go to window.
void set_cursor(TWinControl* window, TPoint screen, UINT msg) {
  HWND hwnd = window->Handle();
  LRESULT hit = SendMessage(hwnd, WM_NCHITTEST, 0, PointToLParam(screen));
  // The hit-test handler may have destroyed the window.
  if (!IsWindow(hwnd)) return;
  // LParam carries the hit code in the low word and the mouse message in the high word: HTCLIENT
  // (1) with WM_MOUSEMOVE (0x200) gives 0x02000001.
  SendMessage(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
              MAKELPARAM(static_cast<int32_t>(hit), static_cast<int32_t>(msg)));
}

// Delivers a client-area mouse message to the window under the point.
void route(UINT msg, TPoint screen) {
  SetCursorPos(screen.x, screen.y);
  window_system::stamp_message_time();
  TWinControl* window = mouse_target(screen);
  // The handle is what survives the handlers below: it can be looked up again, while the pointer
  // could dangle.
  HWND hwnd = window ? window->Handle() : nullptr;
  if (!GetCapture()) update_hover(window, screen);
  window = FindControl(hwnd);  // the hover handlers may have freed it
  if (!window) return;
  if (!GetCapture()) {
    set_cursor(window, screen, msg);
    if (!IsWindow(hwnd)) return;
  }
  // While the mouse is captured the point may lie outside the window, so the client coordinates
  // can be negative or beyond its size.
  SendMessage(hwnd, msg, mouse_keys(), PointToLParam(window->ScreenToClient(screen)));
}

// Also records the press, so call it once per press. Half the system rectangle is allowed on each
// side: a width of 4 accepts a shift of 2 pixels either way. The time difference is unsigned and
// stays right when the message clock wraps.
bool is_double_click(HWND hwnd, UINT down_msg, TPoint screen) {
  TLastPress& last = state().last;
  bool dbl = (GetClassLong(hwnd, GCL_STYLE) & CS_DBLCLKS) && last.hwnd == hwnd &&
             last.msg == down_msg && GetMessageTime() - last.time <= GetDoubleClickTime() &&
             std::abs(screen.x - last.pos.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
             std::abs(screen.y - last.pos.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  if (dbl)
    last = TLastPress{};  // a third press starts over
  else
    last = {hwnd, down_msg, GetMessageTime(), screen};
  return dbl;
}

// The drag manager takes input first, as the window that captures the mouse
// during a drag would: a window message's handling, which ends quietly when
// a handler frees what the drag works on. Answers whether it took the input.
template <class Take>
bool to_drag(Take&& take) {
  TControl* const source = DragManager::source();
  if (!source) return false;
  // Starts true so that a handling cut short by a freed control counts as taken and the input does
  // not go on to route().
  bool taken = true;
  HandleWindowMessage(source, [&] { taken = take(); });
  return taken;
}

// The character a key makes on a US layout under the current Shift, Ctrl and Caps Lock state, or 0
// for none. Keys not handled below, such as function keys, give 0.
char translate(uint16_t vk) {
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  bool caps = GetKeyState(VK_CAPITAL) & 1;
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl with a letter makes a control code from 1 to 26: Ctrl+C is 'C' - 'A' + 1 = 3.
    if (ctrl) return static_cast<char>(vk - 'A' + 1);
    // Shift and Caps Lock cancel out: with both on, the letter is lower case.
    return static_cast<char>(shift != caps ? vk : vk - 'A' + 'a');
  }
  if (ctrl) return 0;
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<char>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<char>('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE:
      return ' ';
    case VK_RETURN:
      return '\r';
    case VK_BACK:
      return '\b';
    case VK_ESCAPE:
      return 0x1B;
    case VK_TAB:
      return '\t';
    case VK_MULTIPLY:
      return '*';
    case VK_ADD:
      return '+';
    case VK_SUBTRACT:
      return '-';
    case VK_DECIMAL:
      return '.';
    case VK_DIVIDE:
      return '/';
    default:
      return 0;
  }
}

// Without a focused window, keys go to the first top-level window; null when there is none.
HWND key_target() {
  if (HWND focus = GetFocus()) return focus;
  const auto& tops = window_system::top_level_windows();
  return tops.empty() ? nullptr : tops.front();
}

void send_char(char c) {
  HWND target = key_target();
  if (!target) return;
  // The unsigned cast keeps characters above 127 from being sign-extended: 0xE9 stays 0xE9.
  WPARAM code = static_cast<unsigned char>(c);
  if (SendMessage(target, CN_CHAR, code, 1) != 0) return;
  if (IsWindow(target)) SendMessage(target, WM_CHAR, code, 1);
}

}  // namespace

namespace headless {

TPoint screen_point(const TControl* control, int x, int y) {
  return control->ClientToScreen({x, y});
}

void mouse_move(TPoint screen) {
  SetCursorPos(screen.x, screen.y);
  if (to_drag([&] { return DragManager::mouse_move(screen); })) return;
  route(WM_MOUSEMOVE, screen);
}

void mouse_down(TPoint screen, TMouseButton button) {
  SetCursorPos(screen.x, screen.y);
  window_system::stamp_message_time();
  if (to_drag([&] { return DragManager::mouse_down(screen, button); })) return;
  window_system::set_key(button_key(button), true);
  UINT down = button == mbLeft    ? WM_LBUTTONDOWN
              : button == mbRight ? WM_RBUTTONDOWN
                                  : WM_MBUTTONDOWN;
  TWinControl* window = mouse_target(screen);
  UINT msg = down;
  // Each button's messages are numbered down, up, double-click, so adding 2 turns WM_LBUTTONDOWN
  // (0x201) into WM_LBUTTONDBLCLK (0x203).
  if (window && is_double_click(window->Handle(), down, screen)) msg = down + 2;
  if (window && !GetCapture()) {  // a press brings its top-level window to the front and activates it
    TWinControl* top = window;
    while (top->Parent()) top = top->Parent();
    const HWND top_window = top->Handle();
    window_system::raise_window(top_window);
    if (!(GetWindowLong(top_window, GWL_EXSTYLE) & WS_EX_NOACTIVATE)) SetActiveWindow(top_window);
  }
  // route() finds the target afresh, since raising and activating may have changed what lies under
  // the point.
  route(msg, screen);
}

void mouse_up(TPoint screen, TMouseButton button) {
  SetCursorPos(screen.x, screen.y);
  window_system::stamp_message_time();
  // Cleared before the drag sees the release; a drag that takes it would otherwise leave the
  // button down in the key table.
  window_system::set_key(button_key(button), false);
  if (to_drag([&] { return DragManager::mouse_up(screen, button); })) return;
  UINT up = button == mbLeft ? WM_LBUTTONUP : button == mbRight ? WM_RBUTTONUP : WM_MBUTTONUP;
  TWinControl* window = mouse_target(screen);
  // Taken before route(), because the release handler may end the capture or destroy the window,
  // and the context menu belongs to the window that got the release.
  HWND hwnd = window ? window->Handle() : nullptr;
  route(up, screen);
  if (button == mbRight && IsWindow(hwnd))
    SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), PointToLParam(screen));
}

void click(TPoint screen, TMouseButton button) {
  mouse_down(screen, button);
  mouse_up(screen, button);
}

void double_click(TPoint screen) {
  click(screen);
  click(screen);
}

void wheel(int delta) {
  TPoint screen;
  GetCursorPos(&screen);
  window_system::stamp_message_time();
  HWND target = GetFocus();
  if (!target) {
    TWinControl* window = headless_input::window_at(screen, false);
    target = window ? window->Handle() : nullptr;
  }
  if (!target) return;
  // The delta is cut to 16 bits before the shift so a negative turn fills only the high word: -120
  // becomes 0xFF88. Unlike button messages, the wheel message carries the point in screen
  // coordinates.
  WPARAM wparam = (static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16) | mouse_keys();
  SendMessage(target, WM_MOUSEWHEEL, wparam, PointToLParam(screen));
}

void key_down(uint16_t vk) {
  window_system::stamp_message_time();
  // Read before the key is marked down; afterwards every press would look like a repeat.
  bool repeat = GetKeyState(vk) < 0;
  window_system::set_key(vk, true);
  // A left or right modifier also sets the general key, which is the one the rest of this code
  // reads.
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) window_system::set_key(VK_SHIFT, true);
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) window_system::set_key(VK_CONTROL, true);
  if (vk == VK_LMENU || vk == VK_RMENU) window_system::set_key(VK_MENU, true);
  if (to_drag([&] { return DragManager::key_down(vk); })) return;
  HWND target = key_target();
  if (!target) return;
  bool alt = GetKeyState(VK_MENU) < 0;
  // Repeat count 1 in the low word, bit 29 for Alt held and bit 30 for a key that was already
  // down.
  LPARAM key_data = 1 | (alt ? 0x20000000 : 0) | (repeat ? 0x40000000 : 0);
  UINT msg = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
  if (SendMessage(target, CN_BASE + msg, vk, key_data) != 0) return;
  if (!IsWindow(target)) return;
  SendMessage(target, msg, vk, key_data);
  if (alt) return;
  if (char c = translate(vk)) send_char(c);
}

void key_up(uint16_t vk) {
  window_system::stamp_message_time();
  // Read before the table changes. Releasing VK_MENU itself does not count as Alt held, so it goes
  // out as WM_KEYUP.
  bool alt = GetKeyState(VK_MENU) < 0 && vk != VK_MENU;
  window_system::set_key(vk, false);
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) window_system::set_key(VK_SHIFT, false);
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) window_system::set_key(VK_CONTROL, false);
  if (vk == VK_LMENU || vk == VK_RMENU) window_system::set_key(VK_MENU, false);
  HWND target = key_target();
  if (!target) return;
  // Bits 30 and 31 mark a key that was down and is now being released; the low word is the repeat
  // count 1.
  LPARAM key_data = static_cast<LPARAM>(0xC0000001u | (alt ? 0x20000000u : 0u));
  UINT msg = alt ? WM_SYSKEYUP : WM_KEYUP;
  if (SendMessage(target, CN_BASE + msg, vk, key_data) != 0) return;
  if (IsWindow(target)) SendMessage(target, msg, vk, key_data);
}

// The modifiers are released in the reverse of the order they were pressed, so each press encloses
// the ones inside it.
void press_key(uint16_t vk, TShiftState shift) {
  if (shift.Contains(ssShift)) key_down(VK_SHIFT);
  if (shift.Contains(ssCtrl)) key_down(VK_CONTROL);
  if (shift.Contains(ssAlt)) key_down(VK_MENU);
  key_down(vk);
  key_up(vk);
  if (shift.Contains(ssAlt)) key_up(VK_MENU);
  if (shift.Contains(ssCtrl)) key_up(VK_CONTROL);
  if (shift.Contains(ssShift)) key_up(VK_SHIFT);
}

// Sends characters alone: no key messages go out and the key table is unchanged.
void type_text(const AnsiString& text) {
  window_system::stamp_message_time();
  for (char c : text) send_char(c);
}

TControl* hovered_control() {
  return state().hovered;
}

}  // namespace headless

namespace headless_input {

// The first showing top-level window that contains the point decides the answer; windows after it
// are not tried.
TWinControl* window_at(TPoint screen, bool allow_disabled) {
  for (HWND top : window_system::top_level_windows()) {
    TWinControl* window = FindControl(top);
    if (!window || !window->Showing()) continue;
    if (!window->BoundsRect().Contains(screen)) continue;
    if (!allow_disabled && !window->Enabled())
      return nullptr;  // a disabled window swallows the mouse
    for (;;) {
      TControl* child = window->ControlAtPos(window->ScreenToClient(screen), allow_disabled, true);
      auto* w = dynamic_cast<TWinControl*>(child);
      // A windowless child, or one without a handle yet, ends the descent: its parent is the
      // window that receives the message.
      if (!w || !w->HandleAllocated()) return window;
      window = w;
    }
  }
  return nullptr;
}

// Forgets hover and last press without sending leave notices.
void reset() {
  state() = TInputState{};
}

// No leave notice is sent to the control. Handle() is asked only of a window that already has one.
void forget(TControl* control) {
  TInputState& s = state();
  if (s.hovered == control) s.hovered = nullptr;
  if (auto* w = dynamic_cast<TWinControl*>(control);
      w && w->HandleAllocated() && s.hovered_window == w->Handle())
    s.hovered_window = nullptr;
}

}  // namespace headless_input
