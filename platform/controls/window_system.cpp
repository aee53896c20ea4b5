/*
 * Simulates a desktop's window services in memory: window records, messages, painting, focus,
 * capture, input state and timers, all kept in one TWindowSystem. A window enters through
 * register_window or AllocateHWnd and leaves through unregister_window; in between, calls look up
 * its record by handle, and a handle that has gone finds nothing. Sent messages run the window
 * procedure at once, posted ones wait for DispatchPostedMessage, and invalidated areas wait for
 * UpdateWindow or PaintInvalidWindows. Time stands still except in advance_clock, which fires the
 * timers and drains the posted queue.
 */
#include "platform/controls/window_system.h"

#include <algorithm>
#include <array>
#include <deque>
#include <unordered_map>

#include "platform/classes/held.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/drag_manager.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/message_frame.h"
#include "platform/controls/win_const.h"
#include "platform/controls/win_control.h"
#include "platform/controls/window_dc.h"

namespace {

struct TWindowRecord {
  TWinControl* control = nullptr;  // null: a utility window
  TWndMethod proc;                 // a utility window's message closure
  LONG style = 0;
  LONG ex_style = 0;
  LONG class_style = 0;
  TRect update;  // bounding box of the update region
  bool erase = false;
  // Says that update waits to be painted. Validation can clear it while the handle still sits in
  // the system's dirty list, so the painting code checks it again before working.
  bool dirty = false;
};

struct TPosted {
  HWND hwnd;
  UINT msg;
  WPARAM wparam;
  LPARAM lparam;
};

struct TWindowTimer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  // The clock value at which the timer fires next.
  DWORD due;
  TIMERPROC proc;
};

constexpr DWORD kClockStart = 1000000;
constexpr UINT kMinTimerElapse = 10;

struct TWindowSystem {
  std::unordered_map<HWND, TWindowRecord> windows;
  std::vector<HWND> top_levels;  // topmost first
  std::vector<HWND> dirty;
  std::deque<TPosted> posted;
  std::vector<TWindowTimer> timers;
  UINT_PTR next_thread_timer = 1;
  DWORD now = kClockStart;
  // The clock as it was when the last posted message was dispatched, timer fired or
  // stamp_message_time called.
  DWORD message_time = kClockStart;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  // The control that the capture serves. For a non-windowed control, capture holds its parent's
  // window, so the two fields have to change together.
  TControl* capture_control = nullptr;
  std::array<uint8_t, 256> keys{};  // bit 7: down, bit 0: toggled
  TPoint cursor_pos;
  TCursor cursor = crDefault;
  int cursor_count = 0;
  UINT double_click_time = 500;
  size_t beeps = 0;
};

// Made on first use and never destroyed: windows may go from static
// destructors. Main thread only, as the window system is.
TWindowSystem* window_state = nullptr;

[[gnu::noinline]] TWindowSystem& make_window_state() {
  window_state = new TWindowSystem;
  return *window_state;
}

inline TWindowSystem& ws() {
  if (!window_state) [[unlikely]]
    return make_window_state();
  return *window_state;
}

// The window looked up last: messages mostly go to one window in a row.
// A record stays where it is until its window is unregistered.
HWND last_hwnd = nullptr;
TWindowRecord* last_record = nullptr;

TWindowRecord* record(HWND hwnd) {
  if (!hwnd) return nullptr;
  if (hwnd == last_hwnd) return last_record;
  auto& windows = ws().windows;
  auto it = windows.find(hwnd);
  // A miss leaves the cached pair alone, so only records that exist are remembered.
  if (it == windows.end()) return nullptr;
  last_hwnd = hwnd;
  last_record = &it->second;
  return last_record;
}

// A window message's handling: what it starts ends quietly here when code it
// called freed what that serves.
void deliver(HWND hwnd, TMessage& m) {
  TWindowRecord* r = record(hwnd);
  if (!r) return;
  // The handling keeps the window procedure while it runs, whoever drops it;
  // nothing of the window is read once it runs (it may go).
  if (r->control) {
    const TWndMethod& proc = r->control->WindowProc();
    HandleWindowMessage(r->control, proc.Method().Impl.get(), [&proc, &m] { proc(m); });
  } else if (r->proc) {
    const TWndMethod& proc = r->proc;
    HandleWindowMessage(nullptr, proc.Method().Impl.get(), [&proc, &m] { proc(m); });
  }
}

// Counts the control and its parents: 1 for a top-level control, 2 for its child, 0 for null.
int depth(const TControl* c) {
  int d = 0;
  for (; c; c = c->Parent()) ++d;
  return d;
}

void paint_window(HWND hwnd) {
  TWindowRecord* r = record(hwnd);
  if (!r || !r->dirty) return;
  // The pending area is copied and cleared before painting, so what a paint handler invalidates
  // counts as new work and is not wiped afterwards. A window that is not showing loses its area
  // without being painted.
  TRect update = r->update;
  bool erase = r->erase;
  r->dirty = false;
  r->erase = false;
  r->update = TRect{};
  if (TWinControl* control = r->control; control && control->Showing())
    HandleWindowMessage(control, [&] { control->PaintPass(update, erase); });
}

// The timer due first at or before limit, by position in the table; -1 none.
int next_due(DWORD limit) {
  int best = -1;
  const auto& timers = ws().timers;
  // The strict comparison lets the earlier entry win a tie: with timers due at 30, 10 and 10 and a
  // limit of 20, the result is position 1.
  for (size_t i = 0; i < timers.size(); ++i)
    if (timers[i].due <= limit &&
        (best < 0 || timers[i].due < timers[static_cast<size_t>(best)].due))
      best = static_cast<int>(i);
  return best;
}

}  // namespace

// ---- windows

TWinControl* FindControl(HWND hwnd) {
  TWindowRecord* r = record(hwnd);
  return r ? r->control : nullptr;
}

BOOL IsWindow(HWND hwnd) {
  return record(hwnd) != nullptr;
}

HWND GetParent(HWND hwnd) {
  TWinControl* c = FindControl(hwnd);
  // HandleAllocated is asked first because Handle would make the parent's window, and a query must
  // not do that.
  return c && c->Parent() && c->Parent()->HandleAllocated() ? c->Parent()->Handle() : nullptr;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  for (HWND h = GetParent(hwnd); h; h = GetParent(h))
    if (h == parent) return true;
  return false;
}

BOOL IsWindowVisible(HWND hwnd) {
  TWinControl* c = FindControl(hwnd);
  // A utility window has no control to ask, so it counts as visible as long as it exists; an
  // unknown handle gives false.
  return c ? c->Showing() : IsWindow(hwnd);
}

BOOL IsWindowEnabled(HWND hwnd) {
  TWinControl* c = FindControl(hwnd);
  return c ? c->Enabled() : IsWindow(hwnd);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  TWinControl* c = FindControl(hwnd);
  if (!c) return false;
  // Read before the change, since the result reports the earlier state: true when the window had
  // been disabled.
  bool was_disabled = !c->Enabled();
  c->SetEnabled(enable != 0);
  return was_disabled;
}

LONG GetWindowLong(HWND hwnd, int index) {
  TWindowRecord* r = record(hwnd);
  if (!r) return 0;
  if (index == GWL_STYLE) return r->style;
  if (index == GWL_EXSTYLE) return r->ex_style;
  return 0;
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  TWindowRecord* r = record(hwnd);
  if (!r) return 0;
  // Just these two indexes are stored. A result of 0 can mean an unknown window, another index or
  // an old value of 0.
  LONG* field = index == GWL_STYLE ? &r->style : index == GWL_EXSTYLE ? &r->ex_style : nullptr;
  if (!field) return 0;
  LONG old = *field;
  *field = value;
  return old;
}

DWORD GetClassLong(HWND hwnd, int index) {
  TWindowRecord* r = record(hwnd);
  return r && index == GCL_STYLE ? static_cast<DWORD>(r->class_style) : 0;
}

DWORD SetClassLong(HWND hwnd, int index, LONG value) {
  TWindowRecord* r = record(hwnd);
  if (!r || index != GCL_STYLE) return 0;
  DWORD old = static_cast<DWORD>(r->class_style);
  r->class_style = value;
  return old;
}

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
  (void)insert_after;
  TWinControl* c = FindControl(hwnd);
  if (!c) return IsWindow(hwnd);
  // A flag that forbids moving or sizing puts the control's present values in place of the
  // arguments, so one SetBounds call serves both cases.
  int left = flags & SWP_NOMOVE ? c->Left() : x;
  int top = flags & SWP_NOMOVE ? c->Top() : y;
  int width = flags & SWP_NOSIZE ? c->Width() : cx;
  int height = flags & SWP_NOSIZE ? c->Height() : cy;
  if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) c->SetBounds(left, top, width, height);
  if (flags & SWP_SHOWWINDOW) c->SetVisible(true);
  if (flags & SWP_HIDEWINDOW) c->SetVisible(false);
  if (!(flags & SWP_NOZORDER) && !c->Parent()) window_system::raise_window(hwnd);
  return true;
}

BOOL ShowScrollBar(HWND hwnd, int, BOOL) {
  return IsWindow(hwnd);
}

HWND AllocateHWnd(const TWndMethod& proc) {
  HWND hwnd = NewWindowHandle();
  TWindowRecord r;
  // The record has a closure and no control, so the window can receive messages and own timers but
  // is not listed among the top-level windows and cannot be invalidated.
  r.proc = proc;
  ws().windows.emplace(hwnd, std::move(r));
  return hwnd;
}

void DeallocateHWnd(HWND hwnd) {
  // A control's window is left alone here, because the control itself destroys its handle.
  if (record(hwnd) && !FindControl(hwnd)) window_system::unregister_window(hwnd);
}

// ---- messages

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Result starts at 0, which is also the answer when the handle names no window.
  TMessage m{msg, wparam, lparam, 0};
  deliver(hwnd, m);
  return m.Result;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // A null handle is accepted: the entry is queued, and DispatchPostedMessage later removes it
  // without delivering it to a window.
  if (hwnd && !IsWindow(hwnd)) return false;
  ws().posted.push_back({hwnd, msg, wparam, lparam});
  return true;
}

bool DispatchPostedMessage() {
  auto& posted = ws().posted;
  if (posted.empty()) return false;
  // Copied and removed before sending, since the handler may post more messages or dispatch the
  // queue itself.
  TPosted p = posted.front();
  posted.pop_front();
  ws().message_time = ws().now;
  if (p.hwnd) SendMessage(p.hwnd, p.msg, p.wparam, p.lparam);
  return true;
}

size_t PostedMessageCount() {
  return ws().posted.size();
}

DWORD GetMessageTime() {
  return ws().message_time;
}

// ---- painting

BOOL InvalidateRect(HWND hwnd, const TRect* rect, BOOL erase) {
  TWindowRecord* r = record(hwnd);
  if (!r || !r->control) return false;
  TRect client = r->control->ClientRect();
  TRect area = rect ? IntersectRect(*rect, client) : client;
  // Nothing of the client area is touched, so the call succeeds without queuing a paint.
  if (area.IsEmpty()) return true;
  // The update area is one box: adding (50, 50, 60, 60) to (0, 0, 10, 10) gives (0, 0, 60, 60). An
  // erase request sticks until the box is painted or validated.
  r->update = UnionRect(r->update, area);
  r->erase = r->erase || erase;
  if (!r->dirty) {
    r->dirty = true;
    ws().dirty.push_back(hwnd);
  }
  return true;
}

BOOL ValidateRect(HWND hwnd, const TRect* rect) {
  TWindowRecord* r = record(hwnd);
  if (!r) return false;
  // The update region is kept as a box: validating part of it keeps the box.
  if (!rect || (rect->Left <= r->update.Left && rect->Top <= r->update.Top &&
                rect->Right >= r->update.Right && rect->Bottom >= r->update.Bottom)) {
    // For an update box of (10, 10, 20, 20), validating (0, 0, 20, 20) gets here, while (0, 0, 15,
    // 20) leaves the whole box pending.
    r->dirty = false;
    r->erase = false;
    r->update = TRect{};
  }
  return true;
}

BOOL GetUpdateRect(HWND hwnd, TRect* rect, BOOL) {
  TWindowRecord* r = record(hwnd);
  bool any = r && r->dirty;
  if (rect) *rect = any ? r->update : TRect{};
  return any;
}

BOOL UpdateWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return false;
  paint_window(hwnd);
  return true;
}

bool PaintInvalidWindows() {
  auto& dirty = ws().dirty;
  bool any = !dirty.empty();
  while (!dirty.empty()) {
    std::vector<HWND> batch;
    // The shared list is emptied before painting, so windows invalidated by paint handlers collect
    // there for the next round. The loop goes on for as long as handlers keep invalidating showing
    // windows.
    batch.swap(dirty);
    std::vector<std::pair<int, HWND>> order;
    order.reserve(batch.size());
    // Handles of destroyed windows and windows painted or validated since they were queued drop
    // out here.
    for (HWND h : batch)
      if (TWindowRecord* r = record(h); r && r->dirty) order.emplace_back(depth(r->control), h);
    // Parents are painted before their children; windows at the same depth keep the order in which
    // they were invalidated.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : order) paint_window(entry.second);
  }
  return any;
}

// ---- focus and capture

HWND GetFocus() {
  return ws().focus;
}

HWND GetActiveWindow() {
  return ws().active;
}

HWND SetActiveWindow(HWND hwnd) {
  auto& s = ws();
  HWND old = s.active;
  if (hwnd == old || (hwnd && !IsWindow(hwnd))) return old;
  // Changed before the messages go out, so handlers that ask for the active window see the new
  // one.
  s.active = hwnd;
  if (old) SendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
  // The window left may have activated another meanwhile.
  if (hwnd && s.active == hwnd) SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  return old;
}

TWinControl* FocusedControl() {
  return FindControl(ws().focus);
}

HWND SetFocus(HWND hwnd) {
  auto& s = ws();
  HWND old = s.focus;
  if (hwnd == old) return old;
  // Null both when the focus is being cleared and when a utility window takes it; the latter needs
  // only to exist, without a check for showing or enabled.
  TWinControl* const taking = FindControl(hwnd);
  if (hwnd && (!IsWindow(hwnd) || (taking && (!taking->Showing() || !taking->Enabled())))) return nullptr;
  // The move serves the control that takes the focus: the controls left
  // and entered are told, and what their handlers free ends the move only
  // when that control went.
  const TServedFrame served(taking, &ServeItself);
  // Set before any message is sent. Each later step compares it with hwnd and stops once a handler
  // has moved the focus elsewhere, so an overtaken move sends no more notifications.
  s.focus = hwnd;
  if (old) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (s.focus != hwnd) return old;  // the old window moved the focus on
  if (hwnd) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  if (s.focus != hwnd) return old;
  // CM_EXIT up from the control left to the common parent, CM_ENTER down
  // from below it to the control entered; the handlers may free any of
  // them (a control whose window went is not found).
  std::vector<TWinControl*> left, entered;
  for (TWinControl* c = FindControl(old); c; c = c->Parent()) left.push_back(c);
  for (TWinControl* c = FindControl(hwnd); c; c = c->Parent()) entered.push_back(c);
  // Shared parents sit at the ends of both lists and are dropped. Going from edit E1 on panel P1
  // to E2 on P2 of the same form leaves E1, P1 and E2, P2; after the reversal, CM_EXIT goes to E1,
  // P1 and CM_ENTER to P2, E2, while the form gets neither.
  while (!left.empty() && !entered.empty() && left.back() == entered.back()) {
    left.pop_back();
    entered.pop_back();
  }
  std::reverse(entered.begin(), entered.end());
  const auto leaving = Living(left);
  const auto entering = Living(entered);
  for (TWinControl* c : leaving) {
    c->Perform(CM_EXIT);
    if (s.focus != hwnd) return old;
  }
  for (TWinControl* c : entering) {
    c->Perform(CM_ENTER);
    if (s.focus != hwnd) return old;
  }
  return old;
}

HWND GetCapture() {
  return ws().capture;
}

HWND SetCapture(HWND hwnd) {
  auto& s = ws();
  HWND old = s.capture;
  s.capture = IsWindow(hwnd) ? hwnd : nullptr;
  if (s.capture_control) {
    // The captured control is kept only if the new capture window is the one that holds it: its
    // own when it is windowed, its parent's otherwise.
    TWinControl* holder = s.capture_control->Parent();
    if (auto* w = dynamic_cast<TWinControl*>(s.capture_control)) holder = w;
    if (!holder || !holder->HandleAllocated() || holder->Handle() != s.capture)
      s.capture_control = nullptr;
  }
  return old;
}

BOOL ReleaseCapture() {
  ws().capture = nullptr;
  ws().capture_control = nullptr;
  return true;
}

TControl* GetCaptureControl() {
  return ws().capture_control;
}

void SetCaptureControl(TControl* control) {
  auto& s = ws();
  if (!control) {
    ReleaseCapture();
    return;
  }
  TWinControl* holder = dynamic_cast<TWinControl*>(control);
  if (!holder) holder = control->Parent();
  // A non-windowed control without a parent has no window to capture with, so the present capture
  // stays as it is.
  if (!holder) return;
  s.capture_control = control;
  // Handle makes the window if it does not exist yet.
  s.capture = holder->Handle();
}

// ---- keyboard and mouse state

SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  uint8_t k = ws().keys[static_cast<size_t>(vk)];
  // Bit 7 of the stored byte becomes the sign bit of the result, so callers test for a held key
  // with < 0. A stored 0x81, down and toggled, gives 0x8001.
  return static_cast<SHORT>((k & 0x80 ? 0x8000 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int vk) {
  return static_cast<SHORT>(GetKeyState(vk) & 0x8000);
}

TShiftState KeyboardStateToShiftState() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s << ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s << ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s << ssAlt;
  if (GetKeyState(VK_LBUTTON) < 0) s << ssLeft;
  if (GetKeyState(VK_RBUTTON) < 0) s << ssRight;
  if (GetKeyState(VK_MBUTTON) < 0) s << ssMiddle;
  return s;
}

TShiftState KeyDataToShiftState(int32_t key_data) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s << ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s << ssCtrl;
  // Alt comes from the message's own key data, unlike Shift and Ctrl, which are read from the key
  // table.
  if (key_data & 0x20000000) s << ssAlt;
  return s;
}

BOOL GetCursorPos(TPoint* point) {
  if (!point) return false;
  *point = ws().cursor_pos;
  return true;
}

BOOL SetCursorPos(int x, int y) {
  ws().cursor_pos = {x, y};
  return true;
}

TCursor GetCurrentCursor() {
  return ws().cursor;
}
void SetCurrentCursor(TCursor cursor) {
  ws().cursor = cursor;
}

namespace {
constexpr intptr_t kCursorBase = 0x10000;  // keeps every cursor's handle non-null
}  // namespace

HCURSOR CursorHandle(TCursor cursor) {
  return reinterpret_cast<HCURSOR>(kCursorBase + cursor);
}

TCursor CursorOfHandle(HCURSOR handle) {
  // Undoes CursorHandle: cursor -21 travels as 0xFFEB and comes back as -21. Null and values
  // outside the 16-bit range give crDefault.
  intptr_t v = reinterpret_cast<intptr_t>(handle) - kCursorBase;
  return v >= INT16_MIN && v <= INT16_MAX && handle ? static_cast<TCursor>(v) : crDefault;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = CursorHandle(ws().cursor);
  ws().cursor = CursorOfHandle(cursor);
  return old;
}

HCURSOR GetCursor() {
  return CursorHandle(ws().cursor);
}

BOOL GetCursorInfo(CURSORINFO* info) {
  // The caller has to fill in cbSize before the call, or nothing is written.
  if (!info || info->cbSize != sizeof(CURSORINFO)) return false;
  info->flags = ws().cursor_count >= 0 ? CURSOR_SHOWING : 0;
  info->hCursor = GetCursor();
  info->ptScreenPos = ws().cursor_pos;
  return true;
}

int ShowCursor(BOOL show) {
  // Shows and hides are counted, and the cursor counts as hidden below 0: after two hides from 0
  // the count is -2, and a single show leaves it at -1, still hidden.
  return show ? ++ws().cursor_count : --ws().cursor_count;
}

UINT GetDoubleClickTime() {
  return ws().double_click_time;
}

BOOL SetDoubleClickTime(UINT ms) {
  ws().double_click_time = ms ? ms : 500;
  return true;
}

BOOL MessageBeep(UINT) {
  ++ws().beeps;
  return true;
}

// ---- timers

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  auto& s = ws();
  if (hwnd && !IsWindow(hwnd)) return 0;
  // Without a window the id passed in is ignored and a fresh one is taken, so such a call adds a
  // timer and cannot restart an earlier one.
  if (!hwnd) id = s.next_thread_timer++;
  UINT step = std::max(elapse, kMinTimerElapse);
  for (TWindowTimer& t : s.timers)
    if (t.hwnd == hwnd && t.id == id) {
      // Setting a window's timer again under the same id restarts it from now with the new
      // interval and callback, keeping its place in the table.
      t.elapse = step;
      t.due = s.now + step;
      t.proc = proc;
      return id;
    }
  s.timers.push_back({hwnd, id, step, s.now + step, proc});
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& timers = ws().timers;
  auto it = std::find_if(timers.begin(), timers.end(),
                         [&](const TWindowTimer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) return false;
  timers.erase(it);
  return true;
}

namespace headless {

DWORD clock() {
  return ws().now;
}

void advance_clock(DWORD ms) {
  auto& s = ws();
  const DWORD target = s.now + ms;
  for (;;) {
    // The posted queue is emptied before each timer is chosen, so messages posted by one timer's
    // handler are handled before the next timer fires, and at that same clock time.
    while (DispatchPostedMessage()) {
    }
    int i = next_due(target);
    if (i < 0) break;
    TWindowTimer& t = s.timers[static_cast<size_t>(i)];
    // The clock jumps to each due time in turn. With a 400 ms timer set at 1000000, advancing by
    // 1000 fires it at 1000400 and 1000800 and ends at 1001000, with the next firing due at
    // 1001200.
    s.now = t.due;
    t.due = s.now + t.elapse;
    const TWindowTimer fired = t;  // the handler may kill or reset timers
    s.message_time = s.now;
    if (fired.proc)
      HandleWindowMessage(FindControl(fired.hwnd), [&] { fired.proc(fired.hwnd, WM_TIMER, fired.id, s.now); });
    else if (fired.hwnd)
      SendMessage(fired.hwnd, WM_TIMER, fired.id, 0);
  }
  s.now = target;
}

// Clears queues, focus, capture and input state without sending messages. The windows, their
// pending paints, the clock and the cursor position stay as they are.
void reset() {
  auto& s = ws();
  s.posted.clear();
  s.timers.clear();
  s.focus = nullptr;
  s.active = nullptr;
  s.capture = nullptr;
  s.capture_control = nullptr;
  s.keys.fill(0);
  s.cursor = crDefault;
  s.cursor_count = 0;
  s.double_click_time = 500;
  s.beeps = 0;
  headless_input::reset();
  reset_dialogs();
}

size_t beeps() {
  return ws().beeps;
}

size_t top_level_count() {
  return ws().top_levels.size();
}

}  // namespace headless

namespace window_system {

void register_window(HWND hwnd, TWinControl* control) {
  TWindowRecord r;
  r.control = control;
  ws().windows.emplace(hwnd, std::move(r));
  // A window without a parent starts as the topmost one.
  if (!control->Parent()) ws().top_levels.insert(ws().top_levels.begin(), hwnd);
}

void unregister_window(HWND hwnd) {
  auto& s = ws();
  // Forgotten before the record is erased, or record() would go on returning a pointer to freed
  // memory. last_record may stay as it is, being read only when a non-null last_hwnd matches.
  if (hwnd == last_hwnd) last_hwnd = nullptr;
  if (!s.windows.erase(hwnd)) return;
  std::erase(s.top_levels, hwnd);
  window_dc::window_destroyed(hwnd);
  // Its posted messages and paint entry stay queued and are dropped when
  // they come up (the handle names no window any more): destroying a tree
  // of windows stays linear.
  std::erase_if(s.timers, [&](const TWindowTimer& t) { return t.hwnd == hwnd; });
  // Focus, activation and capture are dropped without messages, since the record that would
  // receive them has already gone.
  if (s.focus == hwnd) s.focus = nullptr;
  if (s.active == hwnd) s.active = nullptr;
  if (s.capture == hwnd) {
    s.capture = nullptr;
    s.capture_control = nullptr;
  }
}

void raise_window(HWND hwnd) {
  auto& tops = ws().top_levels;
  auto it = std::find(tops.begin(), tops.end(), hwnd);
  if (it == tops.end()) return;
  // Moves the window to the front and keeps the order of the rest: raising C in A, B, C gives C,
  // A, B. Child and utility windows are not in the list and were turned away above.
  std::rotate(tops.begin(), it, it + 1);
}

const std::vector<HWND>& top_level_windows() {
  return ws().top_levels;
}

void control_destroyed(TControl* control) {
  auto& s = ws();
  // The system keeps a plain pointer to the captured control, so it must be cleared before the
  // control's memory goes.
  if (s.capture_control == control) {
    s.capture_control = nullptr;
    s.capture = nullptr;
  }
  headless_input::forget(control);
  DragManager::forget(control);
}

void set_key(uint16_t vk, bool down) {
  uint8_t& k = ws().keys[vk & 0xFF];
  // The toggle bit flips only when the key goes from up to down, so repeated down calls for a held
  // key do not change it. From 0, press, repeat, release, press gives 0x81, 0x81, 0x01, 0x80.
  if (down && !(k & 0x80)) k ^= 1;
  k = static_cast<uint8_t>(down ? (k | 0x80) : (k & ~0x80));
}

void stamp_message_time() {
  // Gives messages delivered without the posted queue the current clock time, as dispatching does
  // for posted ones.
  ws().message_time = ws().now;
}

}  // namespace window_system
