/*
 * Runs a panel of checkable values from filling to closing. ShowFilterList empties the value
 * store, lets on_fill refill it, then sizes and shows the window; buttons, shared keys and loss of
 * focus later lead to DoClose, which calls on_close, hides the panel and calls on_closed. Values
 * and checks live in the store of the value list, and the panel works through that. Callbacks may
 * free the panel or its parts, so THeld and TGoingFlag objects are tested before members are used
 * again.
 */
#include "components/grid/filter/drop_down_filter_list.h"

#include <algorithm>

#include "components/foundation/control_patches.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "components/grid/filter/filter_buttons.h"
#include "components/grid/filter/filter_edit.h"
#include "components/grid/filter/filter_images.h"
#include "components/grid/filter/filter_list.h"
#include "platform/classes/held.h"
#include "platform/controls/system_metrics.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"

ZERVA_PUBLISHED(TDropDownFilterList)

namespace {

constexpr int kStrip = TDropDownFilterList::BUTTON_SIZE;
// Posted when the focus left for no window: by the time it arrives a form
// that is being hidden is hidden.
constexpr UINT WM_DEFERRED_EXIT = WM_USER + 0x0A31;

}  // namespace

TDropDownFilterList::TDropDownFilterList(TComponent* owner)
    : TCustomControl(owner), images_(AnsiString(), BUTTON_COUNT, true) {
  // The images must be registered before the strip can be loaded by its name.
  filter_images::register_images();
  images_.load(filter_images::FILTER_BAR, BUTTON_COUNT, true);
  for (int n = 0; n < BUTTON_COUNT; ++n) {
    buttons_[static_cast<size_t>(n)] =
        new TFilterListButton(this, n, TNotifyEvent(this, &TDropDownFilterList::btn_click));
  }
  // Each mask button has a group of its own and may be up, so the two are independent toggles and
  // not a pair where one releases the other.
  buttons_[7]->SetGroupIndex(1);
  buttons_[7]->SetAllowAllUp(true);
  buttons_[8]->SetGroupIndex(2);
  buttons_[8]->SetAllowAllUp(true);
  SetBounds(0, 0, 0, 0);
  SetParentFont(false);
  SetDragMode(dmManual);
  // Both members start as true, so these calls really hide buttons 3, 4, 7 and 8. They must follow
  // the loop above, because they reach into buttons_.
  set_allow_ch_order(false);
  set_allow_filter(false);
}

TDropDownFilterList::~TDropDownFilterList() = default;

void TDropDownFilterList::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove) {
    // Parts can be freed before the panel. Clearing the pointers here is what makes the null tests
    // elsewhere work.
    for (auto& b : buttons_) {
      if (b == component) b = nullptr;
    }
    if (component == list_) list_ = nullptr;
    if (component == edit_) edit_ = nullptr;
  }
  TCustomControl::Notification(component, operation);
}

// Makes the list on first use, and again after Notification has cleared the pointer. Code that
// must not create one tests list_ instead.
filter_list_t* TDropDownFilterList::filter_list() {
  if (!list_) {
    list_ = MakePart<filter_list_t>(this);
    z_vcl_patch::FixAcceptsFlag(this);
    z_vcl_patch::Fix_CONTROLPARENT_Style(this);
  }
  return list_;
}

filter_edit_t* TDropDownFilterList::filter_edit() {
  if (!edit_) {
    edit_ = MakePart<filter_edit_t>(this);
    z_vcl_patch::FixAcceptsFlag(this);
    z_vcl_patch::Fix_CONTROLPARENT_Style(this);
  }
  return edit_;
}

int TDropDownFilterList::ValueCount() {
  return filter_list()->store().value_count();
}

int TDropDownFilterList::SingleCheckedNdx() {
  // Gives -1 both when nothing is checked and when several values are.
  return filter_list()->checked_count() == 1 ? filter_list()->first_checked() : -1;
}

AnsiString TDropDownFilterList::Value(int i) {
  return filter_list()->store().value(i).text;
}

void TDropDownFilterList::Clear() {
  filter_list_t* l = filter_list();
  filter_list_t::update_t u(l);
  l->store().clear();
  l->reset_caches();
}

void TDropDownFilterList::InsertValue(int i, const AnsiString& text, TFilterState state) {
  filter_list_t* l = filter_list();
  const int count = l->store().value_count();
  if (i < -count || i > count) {
    const AnsiString value = IntToStr(i);
    const TVarRec args[] = {value.c_str(), "i", "InsertValue"};
    throw EOLAPOutOfRange(ERR_ARG_RANGE, args, 2);
  }
  // With 3 values, -1 becomes index 2, while 3 stays as it is and appends.
  if (i < 0) i += count;
  // Only fs_FilteredOut starts unchecked; a value with fs_Hidden is stored as hidden but with its
  // check on.
  bool unchecked = state == fs_FilteredOut;
  // A single choice admits no second check.
  if (!unchecked && l->radio_mode() && l->checked_count() > 0) unchecked = true;
  filter_list_t::update_t u(l);
  l->store().insert(i, text, state == fs_Hidden, unchecked);
  l->value_inserted(!unchecked);
}

void TDropDownFilterList::do_move(int from, int to) {
  filter_list_t* l = filter_list();
  const int count = l->store().value_count();
  // Bad or equal positions are ignored without an error, unlike in InsertValue, which throws.
  if (from == to || from < 0 || to < 0 || from >= count || to >= count) return;
  l->store().move(from, to);
  l->reset_caches();
  // Showing the new order calls code that may free this list.
  const THeld<TDropDownFilterList> self(this);
  l->refresh(0);
  if (self && on_move) on_move(this, from, to);
}

void TDropDownFilterList::DoClose(int result) {
  // OK with nothing checked is treated as Cancel, so on_close never has to handle an accepted
  // empty choice.
  if (result == 1 && checked_count() == 0) result = 2;
  // The code told of the close may free the list with what it belongs to.
  const TGoingFlag self(this);
  try {
    if (on_close) on_close(this, result);
  } catch (...) {
    // The panel is hidden even when on_close throws, unless it is being destroyed; the exception
    // then travels on.
    if (!self.going()) finish_close(result);
    throw;
  }
  if (!self.going()) finish_close(result);
}

void TDropDownFilterList::finish_close(int result) {
  // Set before the hiding, which can take the focus away and lead to do_on_exit; a result other
  // than 0 makes that return instead of closing again.
  close_result_ = result;
  // On this path Visible() stays true until the posted message reaches Dispatch, although the
  // window is already gone from the screen.
  if (closing_by_focus_ && HandleAllocated()) {
    // Deferred Visible := false; the window goes at once.
    PostMessage(Handle(), CM_VISIBLECHANGED, 0, 0);
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  } else {
    SetVisible(false);
  }
  if (on_closed) on_closed(this);
}

bool TDropDownFilterList::Checked(int i) {
  return !filter_list()->store().value(i).unchecked;
}

void TDropDownFilterList::Check(int i, bool b) {
  filter_list_t* l = filter_list();
  if (Checked(i) == b) return;
  if (l->radio_mode()) {
    if (!b) return;  // a single choice is moved, never cleared
    // The former choice is cleared before the new one is set, so one check remains. A negative
    // index means there was none to clear.
    const int old = l->single_checked();
    if (old >= 0) l->set_check_raw(old, false);
  }
  l->set_check_raw(i, b);
  l->Invalidate();
}

void TDropDownFilterList::Check(select_t what) {
  filter_list_t::update_t u(filter_list());
  filter_list()->check_all(what);
}

int TDropDownFilterList::checked_count() {
  return filter_list()->checked_count();
}

bool TDropDownFilterList::IsFiltered() {
  const int count = ValueCount();
  // Of 5 values, 5 checked means no filter and 4 or 0 checked means a filter. An empty list is
  // never filtered.
  return count > 0 && checked_count() != count;
}

void TDropDownFilterList::set_shown(int n, bool shown) {
  if (TFilterListButton* b = buttons_.at(static_cast<size_t>(n))) {
    b->SetVisible(shown);
    b->SetEnabled(shown);
  }
}

void TDropDownFilterList::set_allow_ch_order(bool b) {
  allow_change_order_ = b;
  set_shown(3, b);
  set_shown(4, b);
  layout_buttons();
  Invalidate();
}

void TDropDownFilterList::set_allow_filter(bool b) {
  allow_filter_ = b;
  set_shown(7, b);
  set_shown(8, b);
  if (b) {
    filter_edit()->SetVisible(true);
  } else if (edit_) {
    // Tests edit_ instead of calling filter_edit(), which would make a mask bar just to hide it.
    edit_->SetVisible(false);
  }
  layout_buttons();
  Invalidate();
}

void TDropDownFilterList::set_disallow_multiple_checks(bool b) {
  filter_list_t* l = filter_list();
  if (b && l->checked_count() > 1) {
    // Also when the mode is already on: values inserted since may hold
    // several checks.
    filter_list_t::update_t u(l);
    // Checks on values 2 and 4, for example, give way to a single check on value 0, even if that
    // one was unchecked before.
    for (int v = 0; v < l->store().value_count(); ++v) l->set_check_raw(v, false);
    l->set_check_raw(0, true);
  }
  if (b == disallow_multiple_checks_) return;
  disallow_multiple_checks_ = b;
  // Buttons 0 to 2 change many checks at once, which a single choice does not allow.
  for (int n = 0; n < 3; ++n) set_shown(n, !b);
  l->set_radio_mode(b);
  layout_buttons();
  Invalidate();
}

int TDropDownFilterList::CalculateWidth() {
  return filter_list()->content_width();
}

void TDropDownFilterList::ShowFilterList(TRect r) {
  // The filling and the sizing call code that may free the value list: the
  // opening then stops.
  const THeld<filter_list_t> l(filter_list());
  {
    filter_list_t::update_t u(l);
    // A call while the panel is open keeps its values, checks and bounds; it only resets the mask
    // and moves the focus.
    if (!Visible()) {
      Clear();
      if (on_fill) on_fill(this);
      if (!l) return;
      int w = CalcWindowWidth();
      const int s = GetSystemMetrics(SM_CXHTHUMB);
      // Kept because r.Right is narrowed next, and the scroll bar step below still needs the limit
      // of the full area.
      const int right = r.Right;
      r.Right = std::min(r.Left + w, r.Right);
      SetBounds(r.Left, r.Top, r.Width(), r.Height());
      if (!l) return;
      const int content = l->ItemHeight() * ValueCount() + (allow_filter_ ? filter_edit()->Height() : 0);
      // Ten values of 16 pixels without a mask bar make a content of 160 and ask for a height of
      // 183. If r is only 120 high, the panel gets 120, and the test below finds 97 < 160 and
      // widens it for the scroll bar.
      SetHeight(std::max(0, std::min(r.Height(), content + 23)));
      if (Height() - 23 < content) {
        // A vertical scroll bar will show: widen by it, within the area.
        SetWidth(std::min(r.Width() + s, right - r.Left));
        w += s;
      }
      const int inner = Width() - 2 * BORDER;
      if (!l) return;
      l->SetHorizontalExtent(w > inner ? w : 0);
      // Reset before the panel shows; otherwise do_on_exit would take it for closed and ignore a
      // loss of focus.
      close_result_ = 0;
      SetVisible(true);
    }
    if (edit_ && edit_->is_filter_on()) edit_->set_filter_on(false);
    if (allow_filter_) filter_edit()->update_colors();
  }
  if (l && l->CanFocus()) l->SetFocus();
}

bool TDropDownFilterList::HandleChildKeyDown(uint16_t key, TShiftState shift) {
  if (key == VK_TAB && (shift == TShiftState{} || shift == TShiftState{ssShift})) {
    SwitchFocusControl(!shift.Contains(ssShift));
    return true;
  }
  if (allow_filter_ && shift == TShiftState{ssCtrl}) {
    if (key == 'F' || key == 'I') {
      const int n = key == 'F' ? 7 : 8;
      const bool state = n == 7 ? filter_edit()->is_filter_on() : filter_edit()->is_inverted();
      // The shortcut flips the button first, because button_click reads Down() as the new state,
      // just as after a mouse click.
      if (TFilterListButton* b = buttons_[static_cast<size_t>(n)]) b->SetDown(!state);
      button_click(n);
      return true;
    }
    return false;
  }
  if (shift == TShiftState{}) {
    if (key == VK_RETURN) {
      DoClose(1);
      return true;
    }
    if (key == VK_ESCAPE) {
      DoClose(2);
      return true;
    }
  }
  return false;
}

// There are two stops, the mask edit and the value list, so either direction leads to the other
// one.
void TDropDownFilterList::SwitchFocusControl(bool forward) {
  (void)forward;
  if (!allow_filter_) return;
  filter_edit_t* e = filter_edit();
  filter_ed_t* edit = e->edit();  // null once it went
  TWinControl* target = !edit || e->Focused() || edit->Focused() ? static_cast<TWinControl*>(filter_list())
                                                                 : static_cast<TWinControl*>(edit);
  if (target->CanFocus()) target->SetFocus();
}

void TDropDownFilterList::on_kill_focus(TWinControl* focused) {
  // The focus moving to the panel itself or a control inside it, such as the mask edit, is no
  // exit.
  if (focused && (focused == this || ContainsControl(focused))) return;
  if (!focused && HandleAllocated()) {
    PostMessage(Handle(), WM_DEFERRED_EXIT, 0, 0);
    return;
  }
  do_on_exit();
}

void TDropDownFilterList::do_on_exit() {
  // Under a missing or hidden parent the panel just disappears: DoClose is skipped, so neither
  // on_close nor on_closed is called.
  if (!Parent() || !Parent()->Showing()) {
    SetVisible(false);
    return;
  }
  if (close_result_ != 0 || !Visible()) return;
  // Makes finish_close take the deferred path. Both ways out of the try block must undo it, or
  // later closes would be taken for focus losses.
  ++closing_by_focus_;
  try {
    // Leaving the panel accepts the choice if something is checked and cancels otherwise.
    DoClose(checked_count() > 0 ? 1 : 2);
  } catch (...) {
    --closing_by_focus_;
    throw;
  }
  --closing_by_focus_;
}

void TDropDownFilterList::filter_changed() {
  if (!allow_filter_ || !edit_) return;
  // Each step calls code that may free the mask bar, the buttons or this
  // list with what it belongs to.
  const THeld<TDropDownFilterList> self(this);
  edit_->update_colors();
  // The order of the tests matters: self comes first, because the members cannot be read once the
  // panel is freed.
  if (self && edit_ && buttons_[7]) buttons_[7]->SetDown(edit_->is_filter_on());
  if (self && edit_ && buttons_[8]) buttons_[8]->SetDown(edit_->is_inverted());
}

void TDropDownFilterList::btn_click(TObject* sender) {
  button_click(static_cast<TFilterListButton*>(sender)->index());
}

void TDropDownFilterList::button_click(int n) {
  switch (n) {
    case 0:
    case 1:
    case 2:
      // Buttons 0 to 2 share their numbers with the select_t values, so neither may be reordered
      // alone.
      Check(static_cast<select_t>(n));
      break;
    case 3:
    case 4: {
      filter_list_t* l = filter_list();
      const int from = l->ItemIndex();
      if (from >= 0) l->move_item(-1, n == 3 ? from - 1 : from + 1);
      break;
    }
    case 5:
      DoClose(1);
      break;
    case 6:
      DoClose(2);
      break;
    case 7:
    case 8:
      if (allow_filter_) {
        const bool down = buttons_[static_cast<size_t>(n)] && buttons_[static_cast<size_t>(n)]->Down();
        if (n == 7) {
          filter_edit()->set_filter_on(down);
        } else {
          filter_edit()->set_inverted(down);
        }
      }
      break;
    default:
      break;
  }
}

TRect TDropDownFilterList::inner_rect() const {
  return InflateRect(ClientRect(), -BORDER, -BORDER);
}

void TDropDownFilterList::AdjustClientRect(TRect& rect) {
  rect = inner_rect();
  // Keeps aligned children off the button strip: a 200 by 150 client area gives (3, 3, 197, 131).
  rect.Bottom -= kStrip;
}

void TDropDownFilterList::Resize() {
  layout_buttons();
  TCustomControl::Resize();
}

void TDropDownFilterList::layout_buttons() {
  const TRect in = inner_rect();
  const int top = in.Bottom - kStrip;
  auto place = [&](int n, int x) {
    TFilterListButton* b = buttons_[static_cast<size_t>(n)];
    // A hidden button is parked at x = -100, outside the panel.
    if (b) b->SetBounds(b->Visible() ? x : -100, top, kStrip, kStrip);
  };
  // Buttons 0-2 keep their slots even when hidden.
  for (int n = 0; n < 3; ++n) place(n, in.Left + n * kStrip);
  // With in.Left at 3, buttons 3 and 4 stand at 51 and 67, and the mask buttons at 85 and 101.
  // Without reordering, the mask buttons move up to 53 and 69.
  int next = in.Left + 3 * kStrip;
  place(3, next);
  place(4, next + kStrip);
  if (allow_change_order_) next += 2 * kStrip;
  place(7, next + 2);
  place(8, next + 2 + kStrip);
  // The last two are placed from the right edge, so they stay in the corner when the width
  // changes.
  place(6, in.Right - kStrip);
  place(5, in.Right - 2 * kStrip);
}

void TDropDownFilterList::ConstrainedResize(int& min_width, int& min_height, int& max_width, int& max_height) {
  TCustomControl::ConstrainedResize(min_width, min_height, max_width, max_height);
  // With both options on, 9 slots give a minimum width of 158; with both off, 5 slots give 90.
  const int slots = 9 - 2 * (allow_filter_ ? 0 : 1) - 2 * (allow_change_order_ ? 0 : 1);
  min_width = slots * kStrip + 10 + (allow_filter_ ? 4 : 0);
}

void TDropDownFilterList::Paint() {
  TCanvas* c = Canvas();
  const TRect all = ClientRect();
  // The frame: white, with a black rectangle one pixel inside the edge.
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clWhite);
  c->FillRect(all);
  c->Brush()->SetColor(clBlack);
  c->FrameRect(InflateRect(all, -1, -1));
  c->Brush()->SetColor(Color());
  c->FillRect(inner_rect());
  for (int n = 0; n < BUTTON_COUNT; ++n) {
    TFilterListButton* b = buttons_[static_cast<size_t>(n)];
    if (!b || !b->Visible()) continue;
    images_.draw(c, b->Left() + 2, b->Top() + 2, n);
  }
  // The lines enclose the mask pair. The left one falls in the 2 pixel gap that layout_buttons
  // leaves before button 7.
  if (allow_filter_ && buttons_[7] && buttons_[8]) {
    c->Pen()->SetColor(clBlack);
    const int top = buttons_[7]->Top();
    c->MoveTo(buttons_[7]->Left() - 1, top);
    c->LineTo(buttons_[7]->Left() - 1, top + kStrip);
    c->MoveTo(buttons_[8]->Left() + kStrip, top);
    c->LineTo(buttons_[8]->Left() + kStrip, top + kStrip);
  }
}

void TDropDownFilterList::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_VISIBLECHANGED:
      // Catches the message posted by finish_close, whose value differs from Visible(). SetVisible
      // then sends it again with a matching value, and that one goes on to the base class.
      if (Visible() != (Message.WParam != 0)) {
        SetVisible(Message.WParam != 0);
        return;
      }
      break;
    case CN_KEYDOWN:
      // A result of 0 reports the key as unused, so it goes on as an ordinary key press instead of
      // being taken as a dialog key or shortcut.
      Message.Result = 0;
      return;
    case WM_DEFERRED_EXIT: {
      // Nothing when the focus came back (or the panel was closed and
      // opened again) meanwhile.
      TWinControl* focused = FocusedControl();
      if (Visible() && !(focused && (focused == this || ContainsControl(focused)))) do_on_exit();
      return;
    }
    case WM_KILLFOCUS:
      TCustomControl::Dispatch(Message);
      // Comes after the base class has handled the message, because it may close the panel.
      on_kill_focus(FindControl(TWMFocus{Message}.FocusedWnd()));
      return;
    case WM_MOUSEMOVE:
    case CM_MOUSELEAVE:
      TCustomControl::Dispatch(Message);
      Zervautils::refresh_child_hover(this);
      return;
    default:
      break;
  }
  TCustomControl::Dispatch(Message);
}
