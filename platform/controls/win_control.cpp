/*
 * Gives a control a window handle and children, and routes layout, focus, painting and messages
 * between them. Children without a window are kept in graphic_, windowed ones in windowed_ and, in
 * Tab order, in tab_list_; later entries of the first two lie on top. Messages enter at WndProc,
 * which may hand mouse input to a graphic child, and go on to Dispatch, while keys reach
 * DefaultHandler after the key events. Event handlers may free controls, so code that continues
 * after one often checks a THeld or walks a Living list.
 */
#include "platform/controls/win_control.h"

#include <algorithm>
#include <span>

#include "platform/classes/held.h"
#include "platform/controls/form.h"
#include "platform/controls/screen.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_dc.h"
#include "platform/controls/window_system.h"
#include "platform/graphics/gdi.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/sys_const.h"

ZERVA_PUBLISHED(TWinControl,
                Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false),
                Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1),
                Property("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D).Default(true),
                Property("OnEnter", &TWinControl::OnEnter),
                Property("OnExit", &TWinControl::OnExit),
                Property("OnKeyDown", &TWinControl::OnKeyDown),
                Property("OnKeyPress", &TWinControl::OnKeyPress),
                Property("OnKeyUp", &TWinControl::OnKeyUp))

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

// Both steps find nothing to do when BeforeDestruction has already run them: the lists are empty
// and the handle is null.
TWinControl::~TWinControl() {
  free_controls();
  DestroyHandle();
}

void TWinControl::BeforeDestruction() {
  // Comes first because align_children gives up on a control marked csDestroying, so no layout
  // runs while the children go.
  Destroying();
  free_controls();
  DestroyHandle();
  TControl::BeforeDestruction();
}

// ---- window

HWND TWinControl::Handle() {
  // Asking for the handle creates the window, and those of the parents with it; code that just
  // wants to know whether there is one tests handle_.
  if (!handle_) create_handle();
  return handle_;
}

void TWinControl::create_handle() {
  if (handle_) return;
  // The parent goes first because CreateParams needs its handle.
  if (Parent()) Parent()->HandleNeeded();
  if (handle_) return;  // the parent made it for us
  CreateWnd();
  // Hidden children get no window here; SetVisible makes it when they are shown. The parent is
  // compared again because creating windows can run code that moves a child elsewhere.
  for (TControl* c : Living(windowed_))
    if (c->Visible() && c->Parent() == this) static_cast<TWinControl*>(c)->create_handle();
}

void TWinControl::CreateParams(TCreateParams& params) {
  params.Caption = Text();
  params.X = Left();
  params.Y = Top();
  params.Width = Width();
  params.Height = Height();
  params.Style = WS_CLIPCHILDREN;
  if (Parent()) {
    params.Style |= WS_CHILD | WS_CLIPSIBLINGS;
    // Handle() creates the parent's window if it is still missing, so WndParent is filled even
    // when CreateWnd is reached by another way.
    params.WndParent = Parent()->Handle();
  }
  if (Visible()) params.Style |= WS_VISIBLE;
  if (!Enabled()) params.Style |= WS_DISABLED;
  if (tab_stop_) params.Style |= WS_TABSTOP;
  params.WindowClass.style = CS_VREDRAW | CS_HREDRAW;
  if (ControlStyle().Contains(csDoubleClicks)) params.WindowClass.style |= CS_DBLCLKS;
  params.WinClassName = ClassName();
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  // Derived classes shape the window by overriding CreateParams, which runs before there is a
  // handle.
  CreateParams(params);
  handle_ = NewWindowHandle();
  window_system::register_window(handle_, this);
  SetWindowLong(handle_, GWL_STYLE, static_cast<LONG>(params.Style));
  SetWindowLong(handle_, GWL_EXSTYLE, static_cast<LONG>(params.ExStyle));
  SetClassLong(handle_, GCL_STYLE, static_cast<LONG>(params.WindowClass.style));
  InvalidateRect(handle_, nullptr, true);
}

void TWinControl::DestroyHandle() {
  if (!handle_) return;
  // The children's windows go before their parent's. The cast holds because insert_control and
  // SetChildOrder put nothing but TWinControl objects into windowed_.
  for (TControl* c : windowed_) static_cast<TWinControl*>(c)->DestroyHandle();
  DestroyWnd();
}

void TWinControl::DestroyWnd() {
  HWND h = handle_;
  // Cleared before unregistering, so that code run by that call already sees a control without a
  // window and does not destroy it twice.
  handle_ = nullptr;
  window_system::unregister_window(h);
}

void TWinControl::RecreateWnd() {
  // Without a window there is nothing to renew: CreateParams reads the current properties when one
  // is made. Otherwise the children's windows are destroyed too, and create_handle brings back the
  // visible ones.
  if (!handle_) return;
  DestroyHandle();
  create_handle();
}

bool TWinControl::Showing() const {
  // Needs a window at this level and at each parent above, so a visible control in a form without
  // a handle is not showing.
  return Visible() && handle_ && (!Parent() || Parent()->Showing());
}

// ---- children

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount()) throw EListError(SListIndexError, {index});
  size_t i = static_cast<size_t>(index);
  // Graphic children are numbered before windowed ones: with two graphic children, index 3 is
  // windowed_[1].
  return i < graphic_.size() ? graphic_[i] : windowed_[i - graphic_.size()];
}

std::vector<TControl*> TWinControl::ControlList() const {
  std::vector<TControl*> list;
  list.reserve(graphic_.size() + windowed_.size());
  list.insert(list.end(), graphic_.begin(), graphic_.end());
  list.insert(list.end(), windowed_.begin(), windowed_.end());
  return list;
}

void TWinControl::insert_control(TControl* control) {
  control->parent_ = this;
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    windowed_.push_back(w);
    tab_list_.push_back(w);
    // If this window does not exist yet, the child's is made later by create_handle.
    if (handle_ && w->Visible()) w->create_handle();
  } else {
    graphic_.push_back(control);
    // A graphic child is painted on this window, so its area here has to be painted again.
    control->InvalidateControl(control->Visible(), false);
  }
}

namespace {

// Children usually leave last first (a parent frees them so): search from
// the end, so that freeing many children stays linear.
template <class T>
void erase_from_back(std::vector<T*>& list, const TControl* control) {
  // The test comes before the decrement, so the unsigned index cannot wrap and an empty list runs
  // no step.
  for (size_t i = list.size(); i-- > 0;)
    if (list[i] == control) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

}  // namespace

void TWinControl::remove_control(TControl* control) {
  // All three lists are searched without asking for the type: during a child's base destructor,
  // dynamic_cast would no longer find its TWinControl part.
  erase_from_back(graphic_, control);
  erase_from_back(windowed_, control);
  erase_from_back(tab_list_, control);
  control->parent_ = nullptr;
}

void TWinControl::free_controls() {
  // The lists are read afresh in each round, since freeing one child may remove others. Windowed
  // children go before graphic ones.
  while (!graphic_.empty() || !windowed_.empty()) {
    auto& list = windowed_.empty() ? graphic_ : windowed_;
    TControl* control = list.back();
    // Taken out before Free, so that the child has no parent left by the time it is destroyed.
    remove_control(control);
    // On true the child is just taken out of the lists and not freed here.
    if (control->let_go_while_built(this)) continue;
    control->Free();
  }
}

TControl* TWinControl::ControlAtPos(TPoint p, bool allow_disabled, bool allow_windowed) const {
  auto hit = [&](const TControl* c) {
    return c->Visible() && (allow_disabled || c->Enabled()) && c->BoundsRect().Contains(p);
  };
  // Windowed children are tried first because their windows cover the graphic ones; walking
  // backwards finds the topmost.
  if (allow_windowed)
    for (auto it = windowed_.rbegin(); it != windowed_.rend(); ++it)
      if (hit(*it)) return *it;
  for (auto it = graphic_.rbegin(); it != graphic_.rend(); ++it)
    if (hit(*it)) return *it;
  return nullptr;
}

bool TWinControl::ContainsControl(const TControl* control) const {
  // A control contains itself, and null is contained nowhere, which lets Dispatch ask about a
  // missing focus.
  for (const TControl* c = control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

void TWinControl::SetZOrder(bool top) {
  if (!Parent()) {
    // Without a parent just raising is done; a request for the back changes nothing.
    if (top && handle_) window_system::raise_window(handle_);
    return;
  }
  auto& list = Parent()->windowed_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  // Rotating keeps the order of the others: in [A, B, C], A to the top gives [B, C, A], and C to
  // the bottom gives [C, A, B]. The Tab order stays as it was.
  if (top)
    std::rotate(it, it + 1, list.end());
  else
    std::rotate(list.begin(), it, it + 1);
  InvalidateControl(Visible(), false);
}

void TWinControl::GetChildren(const TGetChildProc& proc, TComponent* root) {
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    // Children owned by another component are not reported.
    if (c->Owner() == root) proc(c);
  }
}

void TWinControl::SetChildOrder(TComponent* child, int order) {
  auto* control = dynamic_cast<TControl*>(child);
  if (!control || control->Parent() != this) return;
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    std::erase(windowed_, w);
    // The child is already out of the list, so order counts among the others: in [A, B, C], moving
    // A to 1 gives [B, A, C]. A negative order means first, one too large means last.
    size_t at = order < 0 ? 0 : std::min(static_cast<size_t>(order), windowed_.size());
    windowed_.insert(windowed_.begin() + static_cast<std::ptrdiff_t>(at), w);
  } else {
    std::erase(graphic_, control);
    size_t at = order < 0 ? 0 : std::min(static_cast<size_t>(order), graphic_.size());
    graphic_.insert(graphic_.begin() + static_cast<std::ptrdiff_t>(at), control);
  }
}

void TWinControl::Loaded() {
  TControl::Loaded();
  Realign();
}

// ---- layout

void TWinControl::EnableAlign() {
  // Calls nest, and the layout runs when the outermost one ends. A surplus call does nothing, so
  // the count cannot go negative.
  if (align_disabled_ > 0 && --align_disabled_ == 0) Realign();
}

void TWinControl::Realign() {
  align_children(nullptr);
}

void TWinControl::align_children(TControl* control) {
  // Placing a child can lead back here through WM_SIZE; aligning_ stops that recursion. A request
  // refused here is dropped, not queued.
  if (align_disabled_ > 0 || aligning_ || ComponentState().Contains(csDestroying)) return;
  aligning_ = true;
  TRect rect = ClientRect();
  AdjustClientRect(rect);
  // A child's handler may free this control (its OnResize the form): the
  // error that ends the layout then passes without touching it.
  const THeld<TWinControl> self(this);
  try {
    AlignControls(control, rect);
  } catch (...) {
    // Without this reset an exception would block every later layout of this control.
    if (self) aligning_ = false;
    throw;
  }
  if (self) aligning_ = false;
}

void TWinControl::AlignControls(TControl* control, TRect& rect) {
  const int cw = ClientWidth();
  const int ch = ClientHeight();
  // A child's handler may free its siblings (a layout that drops a panel
  // when the window gets small): each child is held for the whole layout,
  // and one that went before its turn is not placed.
  std::vector<THeld<TControl>> children;
  children.reserve(graphic_.size() + windowed_.size());
  for (TControl* c : graphic_) children.emplace_back(c);
  for (TControl* c : windowed_) children.emplace_back(c);
  // The anchored ones are placed at once, the aligned ones kept for their
  // sides (layouts are many and small: two lists serve them all).
  struct TSided {
    TAlign align;
    const THeld<TControl>* held;
  };
  std::vector<TSided> aligned;
  for (const THeld<TControl>& held : children) {
    TControl* c = held.get();
    if (!c || !c->Visible()) continue;
    if (c->Align() != alNone) {
      if (aligned.empty()) aligned.reserve(children.size());
      aligned.push_back({c->Align(), &held});
      continue;
    }
    TAnchors a = c->Anchors();
    int left = c->Left(), top = c->Top(), width = c->Width(), height = c->Height();
    // Anchored on both sides, the control stretches and its left edge stays; anchored just on the
    // right, it moves and keeps its width. The sum is made in 64 bits so that it cannot overflow
    // before EdgeDistance takes it.
    if (a.Contains(akRight)) {
      if (a.Contains(akLeft))
        width = EdgeDistance(cw, int64_t{left} + c->anchor_margin_.x);
      else
        left = EdgeDistance(cw, int64_t{width} + c->anchor_margin_.x);
    }
    if (a.Contains(akBottom)) {
      if (a.Contains(akTop))
        height = EdgeDistance(ch, int64_t{top} + c->anchor_margin_.y);
      else
        top = EdgeDistance(ch, int64_t{height} + c->anchor_margin_.y);
    }
    c->SetBoundsFromLayout(left, top, width, height);
  }
  if (aligned.empty()) return;
  // By position from the side inwards; the control being placed wins a tie.
  struct TOrdered {
    int key;
    bool placing;
    const THeld<TControl>* held;
  };
  std::vector<TOrdered> row;
  row.reserve(aligned.size());
  // Earlier sides take their room first. In a 200 x 100 area, a top control 20 high and a left one
  // 50 wide leave the client control 150 x 80 at (50, 20).
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    auto key = [align](const TControl* c) {
      switch (align) {
        case alTop:
          return c->Top();
        case alBottom:
          // The far edge is negated so that the outermost control sorts first: bottoms at 100 and
          // 80 give -100 and -80, and the one at 100 is placed against the side.
          return -(c->Top() + c->Height());
        case alLeft:
          return c->Left();
        case alRight:
          return -(c->Left() + c->Width());
        default:
          return 0;
      }
    };
    // What went, or was hidden or given another side, while the controls
    // before it were placed is left out.
    row.clear();
    for (const TSided& sided : aligned)
      if (sided.align == align)
        if (TControl* c = sided.held->get(); c && c->Visible() && c->Align() == align)
          row.push_back({key(c), c == control, sided.held});
    if (row.empty()) continue;
    // A stable sort keeps list order for equal keys, which covers alClient, where the key is 0
    // throughout.
    std::stable_sort(row.begin(), row.end(), [](const TOrdered& a, const TOrdered& b) {
      return a.key < b.key || (a.key == b.key && a.placing && !b.placing);
    });
    for (const TOrdered& placed : row) {
      TControl* c = placed.held->get();
      if (!c) continue;  // went before its turn
      // Controls can take more room than there is and turn rect inside out; a negative size must
      // not reach the child.
      const int w = std::max(rect.Width(), 0), h = std::max(rect.Height(), 0);
      switch (align) {
        case alTop:
          c->SetBoundsFromLayout(rect.Left, rect.Top, w, c->Height());
          break;
        case alBottom:
          c->SetBoundsFromLayout(rect.Left, rect.Bottom - c->Height(), w, c->Height());
          break;
        case alLeft:
          c->SetBoundsFromLayout(rect.Left, rect.Top, c->Width(), h);
          break;
        case alRight:
          c->SetBoundsFromLayout(rect.Right - c->Width(), rect.Top, c->Width(), h);
          break;
        default:
          c->SetBoundsFromLayout(rect.Left, rect.Top, w, h);
          break;
      }
      // One that went as it was placed takes no room.
      if (!*placed.held) continue;
      // The size is read again after placing, because the child may have ended up with another one
      // than was asked for. alClient takes nothing off, so several such controls get the same
      // rectangle.
      switch (align) {
        case alTop:
          rect.Top += c->Height();
          break;
        case alBottom:
          rect.Bottom -= c->Height();
          break;
        case alLeft:
          rect.Left += c->Width();
          break;
        case alRight:
          rect.Right -= c->Width();
          break;
        default:
          break;
      }
    }
  }
}

// ---- focus

bool TWinControl::Focused() const {
  // Testing handle_ first keeps a control without a window from matching when GetFocus answers
  // null.
  return handle_ && GetFocus() == handle_;
}

bool TWinControl::CanFocus() const {
  // One hidden or disabled parent is enough to refuse. A missing window does not matter, since
  // SetFocus creates it.
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation(SCannotFocus);
  // A window that has the focus already is told nothing: its form learns
  // here that it is the active control again (the application may have
  // cleared that meanwhile).
  if (Focused()) {
    if (TCustomForm* form = GetParentForm(this)) form->SetFocusedControl(this);
    return;
  }
  ::SetFocus(Handle());
}

void TWinControl::SetTabStop(bool value) {
  if (value == tab_stop_) return;
  tab_stop_ = value;
  Perform(CM_TABSTOPCHANGED);
}

int TWinControl::TabOrder() const {
  if (!Parent()) return -1;
  const auto& list = Parent()->tab_list_;
  // Counts windowed siblings whether or not TabStop is set, so the numbers the user tabs through
  // may have gaps.
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int value) {
  if (!Parent()) return;
  auto& list = Parent()->tab_list_;
  std::erase(list, this);
  // A negative value means last here, unlike in SetChildOrder. The control is removed before the
  // limit is taken, so the largest index is the number of its siblings.
  size_t at = value < 0 ? list.size() : std::min(static_cast<size_t>(value), list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
}

void TWinControl::tab_order_list(std::vector<TWinControl*>& list) const {
  // Depth first: a container is followed by its own children before its next sibling.
  for (TWinControl* c : tab_list_) {
    list.push_back(c);
    c->tab_order_list(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool go_forward,
                                          bool check_tab_stop, bool check_parent) const {
  std::vector<TWinControl*> list;
  tab_order_list(list);
  if (list.empty()) return nullptr;
  const size_t n = list.size();
  size_t start = std::find(list.begin(), list.end(), current) - list.begin();
  // For an unknown current the start is chosen so that the first step lands on an end: with n = 4,
  // forwards goes from 3 to 0 and backwards from 0 to 3.
  if (start == n) start = go_forward ? n - 1 : 0;
  for (size_t step = 1; step <= n; ++step) {
    // Adding n before subtracting keeps the unsigned index from wrapping. The last step comes back
    // to start, which still has to be tried when current was not in the list.
    size_t i = go_forward ? (start + step) % n : (start + n - step % n) % n;
    TWinControl* c = list[i];
    if (c == current) continue;
    if (c->CanFocus() && (!check_tab_stop || c->TabStop()) &&
        (!check_parent || c->Parent() == this))
      return c;
  }
  return nullptr;
}

void TWinControl::SetCtl3D(bool value) {
  if (value == ctl3d_) return;
  ctl3d_ = value;
  Perform(CM_CTL3DCHANGED);
}

void TWinControl::SetVisible(bool value) {
  if (value == Visible()) return;
  // The focus leaves a control hidden before it changes: the controls left
  // are told, and what their handlers free ends the hiding only when this
  // control went. The layout and a new window run handlers too.
  const TServedFrame served(this);
  const THeld<TWinControl> self(this);
  if (!value && handle_ && FocusedControl() && ContainsControl(FocusedControl())) {
    ::SetFocus(nullptr);
    if (!self) return;
  }
  TControl::SetVisible(value);
  if (!self) return;
  // Makes up for create_handle passing over hidden children. If the parent has no window yet, this
  // one waits for it.
  if (value && !handle_ && Parent() && Parent()->HandleAllocated()) create_handle();
  if (!self) return;
  if (handle_) InvalidateRect(handle_, nullptr, true);
  Perform(CM_SHOWINGCHANGED);
}

void TWinControl::Invalidate() {
  // An opaque control asks for no background erase, since its own painting covers the area.
  if (handle_) InvalidateRect(handle_, nullptr, !ControlStyle().Contains(csOpaque));
}

void TWinControl::Update() {
  if (handle_) UpdateWindow(handle_);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::KeyDown(uint16_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(uint16_t& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

// ---- painting

void TWinControl::PaintPass(const TRect& update, bool erase) {
  std::unique_ptr<TDeviceContext> dc = window_dc::client_context(this, &update);
  if (!dc) return;
  // The context is passed as a plain pointer in WParam and dies when this method returns, so a
  // handler must not keep it.
  if (erase) Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.get()));
  Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc.get()));
}

void TWinControl::PaintWindow(HDC) {}

void TWinControl::PaintControls(HDC dc, TControl* first) {
  TRect box;
  dc->ClipBox(&box);
  // A child's painting may free its siblings.
  const auto from = first ? std::find(graphic_.begin(), graphic_.end(), first) : graphic_.begin();
  for (TControl* c : Living(std::span(from, graphic_.end()))) {
    // Children outside the clip box are skipped, so a small update does not repaint them all.
    if (!c->Visible() || IntersectRect(box, c->BoundsRect()).IsEmpty()) continue;
    std::unique_ptr<TDeviceContext> child = window_dc::child_context(dc, c);
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(child.get()));
  }
}

// ---- messages

void TWinControl::WndProc(TMessage& m) {
  if (m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MOUSELAST && m.Msg != WM_MOUSEWHEEL && forward_mouse(m))
    return;
  // However the focus came (a click, SetFocus, Tab), the form remembers the
  // control that took it as its ActiveControl.
  if (m.Msg == WM_SETFOCUS)
    if (TCustomForm* form = GetParentForm(this)) form->SetFocusedControl(this);
  TControl::WndProc(m);
}

bool TWinControl::forward_mouse(TMessage& m) {
  TControl* target = nullptr;
  TPoint p = PointFromLParam(m.LParam);
  if (TControl* captured = GetCaptureControl()) {
    // While another control, or a windowed one, holds the capture, nothing is forwarded. For a
    // captured graphic child the position is not tested, so a drag can leave its bounds.
    if (captured->Parent() != this || dynamic_cast<TWinControl*>(captured)) return false;
    target = captured;
  } else {
    target = ControlAtPos(p, false);
  }
  if (!target) return false;
  TMessage child = m;
  // Translated into the child's coordinates: (50, 40) over a child at (30, 10) becomes (20, 30).
  // The copy leaves the caller's message as it was, apart from Result.
  child.LParam = PointToLParam({p.x - target->Left(), p.y - target->Top()});
  bool dbl = m.Msg == WM_LBUTTONDBLCLK || m.Msg == WM_RBUTTONDBLCLK || m.Msg == WM_MBUTTONDBLCLK;
  // In the Win32 numbering a button's press is two below its double click (0x0203 - 2 = 0x0201),
  // so a child that takes no double clicks gets a second press.
  if (dbl && !target->ControlStyle().Contains(csDoubleClicks)) child.Msg = m.Msg - 2;
  TWndMethod proc = target->WindowProc();  // the target may go while it runs
  proc(child);
  m.Result = child.Result;
  return true;
}

void TWinControl::Dispatch(TMessage& m) {
  // A case that returns has finished the message; one that breaks goes on to TControl::Dispatch.
  switch (m.Msg) {
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
      dialog_key(m);
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      key_down(m);
      return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      key_up(m);
      return;
    case WM_CHAR:
      key_char(m);
      return;
    case CM_CHILDKEY:
      // Climbs from parent to parent; a non-zero answer makes dialog_key stop the key.
      if (Parent()) m.Result = Parent()->Perform(CM_CHILDKEY, m.WParam, m.LParam);
      return;
    case CM_DIALOGKEY:
      // The parentless control alone moves the focus. Other keys, and a Tab that finds no target,
      // go down to the windowed children until one answers.
      if (!Parent() && TWMKey{m}.CharCode() == VK_TAB) {
        TWinControl* focused = FocusedControl();
        bool backwards = GetKeyState(VK_SHIFT) < 0;
        if (TWinControl* next = FindNextControl(ContainsControl(focused) ? focused : nullptr,
                                                !backwards, true, false)) {
          next->SetFocus();
          m.Result = 1;
          return;
        }
      }
      for (TControl* c : Living(windowed_))
        if (c->Perform(CM_DIALOGKEY, m.WParam, m.LParam) != 0) {
          m.Result = 1;
          return;
        }
      return;
    case CM_COLORCHANGED:
    case CM_FONTCHANGED: {
      Invalidate();
      UINT notice = m.Msg == CM_COLORCHANGED ? CM_PARENTCOLORCHANGED : CM_PARENTFONTCHANGED;
      // A child's handling may free its siblings.
      for (TControl* c : Living(ControlList())) c->Perform(notice);
      return;
    }
    case WM_ERASEBKGND: {
      // With no context nothing is filled, yet the message still counts as answered.
      if (HDC dc = reinterpret_cast<HDC>(m.WParam)) {
        HBRUSH brush = CreateSolidBrush(ColorToRGB(Color()));
        TRect box;
        dc->ClipBox(&box);
        FillRect(dc, &box, brush);
        DeleteObject(brush);
      }
      m.Result = 1;
      return;
    }
    case CM_ENTER:
      DoEnter();
      return;
    case CM_EXIT:
      DoExit();
      return;
    case CM_ENABLEDCHANGED:
      // A disabled control cannot keep the focus. Taking it away runs exit handlers, which may
      // free this control.
      if (!Enabled() && Focused()) {
        const THeld<TWinControl> self(this);
        ::SetFocus(nullptr);
        if (!self) return;
      }
      Invalidate();
      return;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = TWMWindowPosChanged{m}.WindowPos();
      // Moved or sized: the window's pixels are all stale.
      if (handle_) InvalidateRect(handle_, nullptr, true);
      // A mere move sends no WM_SIZE and so causes no new layout.
      if (pos && !(pos->flags & SWP_NOSIZE))
        Perform(WM_SIZE, 0, MAKELPARAM(ClientWidth(), ClientHeight()));
      return;
    }
    case WM_SIZE:
      Realign();
      return;
    case WM_PAINT: {
      std::unique_ptr<TDeviceContext> whole;
      HDC dc = reinterpret_cast<HDC>(m.WParam);
      // PaintPass supplies a context; for a WM_PAINT without one, a context for the client area is
      // made, and whole keeps it alive until painting ends.
      if (!dc) {
        whole = window_dc::client_context(this, nullptr);
        dc = whole.get();
      }
      if (!dc) return;
      // The window's own content comes first, as the graphic children are drawn over it.
      PaintWindow(dc);
      PaintControls(dc, nullptr);
      return;
    }
    case WM_SETCURSOR:
      if (set_cursor(m)) return;
      break;
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL: {
      HWND child = reinterpret_cast<HWND>(m.LParam);
      // A notification naming a child's window is sent back to that child as CN_BASE plus the
      // message, so a scroll bar gets WM_HSCROLL as CN_HSCROLL and handles its own scrolling.
      if (child && child != handle_ && IsWindow(child)) {
        m.Result = SendMessage(child, CN_BASE + m.Msg, m.WParam, m.LParam);
        return;
      }
      break;
    }
    case WM_CONTEXTMENU: {
      TPoint screen = PointFromLParam(m.LParam);
      // A point of (-1, -1) marks a menu asked for from the keyboard, so there is no place to
      // search for a child.
      if ((screen.x != -1 || screen.y != -1) && !GetCaptureControl())
        if (TControl* child = ControlAtPos(ScreenToClient(screen), false)) {
          m.Result = child->Perform(WM_CONTEXTMENU, m.WParam, m.LParam);
          if (m.Result) return;
        }
      break;
    }
    default:
      break;
  }
  TControl::Dispatch(m);
}

void TWinControl::key_down(TMessage& m) {
  TWMKey k{m};
  uint16_t key = k.CharCode();
  const THeld<TWinControl> self(this);
  KeyDown(key, KeyDataToShiftState(k.KeyData()));
  // A handler may change the key, and the message carries the new value on. Setting it to 0
  // swallows the key, so DefaultHandler is not called.
  k.SetCharCode(key);
  if (key && self) DefaultHandler(m);
}

void TWinControl::key_up(TMessage& m) {
  TWMKey k{m};
  uint16_t key = k.CharCode();
  const THeld<TWinControl> self(this);
  KeyUp(key, KeyDataToShiftState(k.KeyData()));
  k.SetCharCode(key);
  if (key && self) DefaultHandler(m);
}

void TWinControl::key_char(TMessage& m) {
  TWMKey k{m};
  char c = static_cast<char>(k.CharCode());
  const THeld<TWinControl> self(this);
  KeyPress(c);
  // Goes through unsigned char so that characters above 127 are not sign-extended where char is
  // signed: 0xE9 stays 0xE9.
  k.SetCharCode(static_cast<unsigned char>(c));
  if (c && self) DefaultHandler(m);
}

// A key the control does not want (Tab, arrows, Enter, Escape) goes to the
// top window as CM_DIALOGKEY; answered there, it stops (Result 1).
void TWinControl::dialog_key(TMessage& m) {
  TWMKey k{m};
  // Set in advance for the early returns below; reaching the end puts it back to 0 and lets the
  // key go on as ordinary input.
  m.Result = 1;
  if (Perform(CM_CHILDKEY, k.CharCode(), reinterpret_cast<LPARAM>(this)) != 0) return;
  LRESULT mask = 0;
  switch (k.CharCode()) {
    case VK_TAB:
      mask = DLGC_WANTTAB;
      break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      mask = DLGC_WANTARROWS;
      break;
    case VK_RETURN:
    case VK_EXECUTE:
    case VK_ESCAPE:
    case VK_CANCEL:
      mask = DLGC_WANTALLKEYS;
      break;
    default:
      break;
  }
  // The control can claim a key by answering CM_WANTSPECIALKEY or through its dialog code. For
  // other keys mask is 0 and the dialog step is left out.
  if (mask && Perform(CM_WANTSPECIALKEY, k.CharCode(), k.KeyData()) == 0 &&
      (Perform(WM_GETDLGCODE) & mask) == 0) {
    TWinControl* top = this;
    while (top->Parent()) top = top->Parent();
    if (top->Perform(CM_DIALOGKEY, k.CharCode(), k.KeyData()) != 0) return;
  }
  m.Result = 0;
}

// The cursor of the control under the mouse (the screen's, when it sets
// one); false when neither this window nor its child has one.
bool TWinControl::set_cursor(TMessage& m) {
  TWMSetCursor sc{m};
  // A WM_SETCURSOR passed up by a child window names that child, so the lookup by mouse position
  // does not apply.
  if (sc.CursorWnd() != handle_ || sc.HitTest() != HTCLIENT) return false;
  // The order is the screen's cursor, the child's, then this control's own; crDefault means no
  // choice and passes to the next.
  TCursor cursor = Screen ? Screen->Cursor() : crDefault;
  if (cursor == crDefault) {
    TPoint p;
    GetCursorPos(&p);
    TControl* child = ControlAtPos(ScreenToClient(p), false);
    cursor = child ? child->Cursor() : crDefault;
    if (cursor == crDefault) cursor = Cursor();
  }
  if (cursor == crDefault) return false;
  SetCurrentCursor(cursor);
  m.Result = 1;
  return true;
}

void TWinControl::DefaultHandler(TMessage& m) {
  switch (m.Msg) {
    case WM_SETCURSOR:
      // The request climbs through the parents, and the top window sets the default cursor when
      // none of them answered.
      if (Parent() && Parent()->HandleAllocated()) {
        m.Result = SendMessage(Parent()->Handle(), WM_SETCURSOR, m.WParam, m.LParam);
        if (m.Result) return;
      }
      if (!Parent()) SetCurrentCursor(crDefault);
      return;
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
      // A wheel turn or menu request not used here is offered to the parent, so a scrolling
      // container can react to a wheel over its children.
      if (Parent()) m.Result = Parent()->Perform(m.Msg, m.WParam, m.LParam);
      return;
    case WM_ERASEBKGND:
      m.Result = 1;
      return;
    case WM_NCHITTEST:
      m.Result = HTCLIENT;
      return;
    default:
      TControl::DefaultHandler(m);
  }
}
