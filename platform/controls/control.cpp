/*
 * Gives a control its place in a parent, its bounds, its look and its reactions to input. Setters
 * such as SetVisible and SetColor store a value and then tell the control through Perform, so a
 * subclass or a replaced WindowProc hears of the change. Input takes the path Perform, WindowProc,
 * WndProc (capture and click flags), Dispatch, then a virtual method that fires the matching
 * event. Bounds changes go through set_bounds, which limits the size, stores it, sends the message
 * and only then asks the parent for a new layout. Handlers run inside these steps and may free the
 * control, so a THeld taken beforehand is tested before members are used again.
 */
#include "platform/controls/control.h"

#include <algorithm>

#include "platform/classes/held.h"
#include "platform/controls/cursor_ident.h"
#include "platform/controls/drag_manager.h"
#include "platform/controls/menus.h"
#include "platform/controls/win_const.h"
#include "platform/controls/win_control.h"
#include "platform/controls/window_system.h"
#include "platform/graphics/color_ident.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/sys_const.h"

// The Default values repeat the member initialisers in the class, so the two must change together.
// Color and Font count as stored only while ParentColor or ParentFont is off, and Anchors only
// when they differ from left and top.
ZERVA_PUBLISHED(
    TControl, Property("Left", &TControl::Left, &TControl::SetLeft),
    Property("Top", &TControl::Top, &TControl::SetTop),
    Property("Width", &TControl::Width, &TControl::SetWidth),
    Property("Height", &TControl::Height, &TControl::SetHeight),
    Property("Align", &TControl::Align, &TControl::SetAlign).Default(alNone),
    Property("Anchors", &TControl::Anchors, &TControl::SetAnchors)
        .Stored(&TControl::anchors_stored),
    Property("Color", &TControl::Color, &TControl::SetColor).Type(TColorNumberTypeInfo()).Stored(&TControl::color_stored),
    Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true),
    Property("Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::font_stored),
    Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true),
    Property("Constraints", &TControl::Constraints, &TControl::SetConstraints),
    Property("AutoSize", &TControl::AutoSize, &TControl::SetAutoSize).Default(false),
    Property("Hint", &TControl::Hint, &TControl::SetHint),
    Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Default(false),
    Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu),
    Property("Cursor", &TControl::Cursor, &TControl::SetCursor).Type(TCursorTypeInfo()).Default(crDefault),
    Property("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).Type(TCursorTypeInfo()).Default(crDrag),
    Property("DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual),
    Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true),
    Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(true),
    Property("OnClick", &TControl::OnClick), Property("OnDblClick", &TControl::OnDblClick),
    Property("OnMouseDown", &TControl::OnMouseDown),
    Property("OnMouseMove", &TControl::OnMouseMove), Property("OnMouseUp", &TControl::OnMouseUp),
    Property("OnResize", &TControl::OnResize), Property("OnDragOver", &TControl::OnDragOver),
    Property("OnDragDrop", &TControl::OnDragDrop), Property("OnStartDrag", &TControl::OnStartDrag),
    Property("OnEndDrag", &TControl::OnEndDrag))

TShiftState KeysToShiftState(WPARAM keys) {
  // Keys of MK_SHIFT | MK_LBUTTON give {ssShift, ssLeft}, and ssAlt joins them when Alt is down at
  // the time of the call.
  TShiftState s;
  if (keys & MK_SHIFT) s << ssShift;
  if (keys & MK_CONTROL) s << ssCtrl;
  if (keys & MK_LBUTTON) s << ssLeft;
  if (keys & MK_RBUTTON) s << ssRight;
  if (keys & MK_MBUTTON) s << ssMiddle;
  // GetKeyState sets the high bit of a signed 16-bit result while the key is down, so pressed
  // reads as negative.
  if (GetKeyState(VK_MENU) < 0) s << ssAlt;
  return s;
}

TControl::TControl(TComponent* owner) : TComponent(owner), window_proc_(this, &TControl::WndProc) {
  // The hooks catch edits made directly on the font or constraints object as well as those made
  // through SetFont and SetConstraints.
  font_.OnChange = TNotifyEvent(this, &TControl::font_changed);
  constraints_.OnChange = TNotifyEvent(this, &TControl::constraints_changed);
}

// Repeats the detaching steps of BeforeDestruction for a control that still has a parent here;
// leave_parent returns at once when there is none. The subclass parts are already destroyed, so
// virtual calls made from here reach TControl's own versions.
TControl::~TControl() {
  window_system::control_destroyed(this);
  leave_parent();
}

void TControl::BeforeDestruction() {
  Destroying();
  window_system::control_destroyed(this);
  leave_parent();
  TComponent::BeforeDestruction();
}

// ---- tree

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  // Walks from the new parent up to the root before anything is changed. If A holds B and B holds
  // C, making C the parent of A visits C, B, A and throws.
  for (const TControl* p = parent; p; p = p->parent_)
    if (p == this) throw EInvalidOperation(SControlParentLoop, {Name()});
  if (auto* window = dynamic_cast<TWinControl*>(this)) window->DestroyHandle();
  // The old parent's layout, and what hears of the new look, may free
  // either.
  const THeld<TControl> self(this);
  const THeld<TWinControl> joined(parent);
  leave_parent();
  // A null parent leaves joined empty as well, so SetParent(nullptr) ends here with the control
  // detached.
  if (!self || !joined) return;
  parent->insert_control(this);
  take_parent_look();
  if (!self) return;
  // The margins must be measured against the new parent before its layout runs, since they still
  // describe the old one.
  UpdateAnchorRules();
  request_align();
}

// Invalidates first, because InvalidateControl needs parent_ to find the surface to repaint. Only
// an aligned control makes the old parent lay out again, as its siblings may take the space it
// gives up; a parent being destroyed is spared that work.
void TControl::leave_parent() {
  if (!parent_) return;
  TWinControl* parent = parent_;
  if (visible_) InvalidateControl(true, false);
  parent->remove_control(this);
  if (align_ != alNone && !parent->ComponentState().Contains(csDestroying)) parent->Realign();
}

TComponent* TControl::GetParentComponent() const {
  return parent_;
}

void TControl::SetParentComponent(TComponent* parent) {
  // A component that is not a TWinControl is ignored, and so is null: this route cannot detach a
  // control.
  if (auto* w = dynamic_cast<TWinControl*>(parent)) SetParent(w);
}

void TControl::SetZOrder(bool top) {
  if (!parent_) return;
  auto& list = parent_->graphic_;
  // The end of the list is the top. With [A, B, C, D], bringing B to the top gives [A, C, D, B]
  // and sending C to the bottom gives [C, A, B, D]; the others keep their relative order.
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  if (top)
    std::rotate(it, it + 1, list.end());
  else
    std::rotate(list.begin(), it, it + 1);
  InvalidateControl(visible_, false);
}

// ---- geometry

void TControl::SetBounds(int left, int top, int width, int height) {
  set_bounds(left, top, width, height, false);
}

void TControl::SetBoundsFromLayout(int left, int top, int width, int height) {
  set_bounds(left, top, width, height, true);
}

// The one path for changing bounds. from_layout is true when the parent's own layout makes the
// change: the anchor margins then stay as they were, and no new layout is requested, which would
// otherwise call back into the one that is running.
void TControl::set_bounds(int left, int top, int width, int height, bool from_layout) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // CanResize may rewrite the proposed size or refuse it. A refusal restores the current size, but
  // a change of position still goes ahead.
  if ((width != width_ || height != height_) && !CanResize(width, height)) {
    width = width_;
    height = height_;
  }
  // The limits are copied to locals, so what an OnConstrainedResize handler changes holds for this
  // call only.
  int min_w = constraints_.MinWidth(), min_h = constraints_.MinHeight();
  int max_w = constraints_.MaxWidth(), max_h = constraints_.MaxHeight();
  ConstrainedResize(min_w, min_h, max_w, max_h);
  // A maximum of 0 means no limit. The minimum is applied last and wins a conflict: width 80 with
  // maximum 50 and minimum 100 becomes 50, then 100.
  if (max_w > 0) width = std::min(width, max_w);
  if (max_h > 0) height = std::min(height, max_h);
  width = std::max(width, min_w);
  height = std::max(height, min_h);
  // Compared only after limiting, so a request that the limits turn back into the current bounds
  // sends no message.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  const bool moved = left != left_ || top != top_;
  const bool sized = width != width_ || height != height_;
  // Invalidates the old area here and the new one after the fields change, so the parent repaints
  // both the place left and the place taken.
  if (visible_) InvalidateControl(true, false);
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (visible_) InvalidateControl(true, false);
  if (!from_layout) UpdateAnchorRules();
  WINDOWPOS pos{nullptr,
                nullptr,
                left,
                top,
                width,
                height,
                (moved ? 0u : SWP_NOMOVE) | (sized ? 0u : SWP_NOSIZE) | SWP_NOZORDER};
  if (auto* self = dynamic_cast<TWinControl*>(this); self && self->HandleAllocated())
    pos.hwnd = self->Handle();
  // What hears of the move may free this control.
  const THeld<TControl> self(this);
  // The message carries a pointer to a local, valid only until Perform returns; a handler must
  // copy what it wants to keep. The new bounds are already stored when it runs.
  Perform(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if (!self) return;
  if (!from_layout) request_align();
  if (!self) return;
  // Comes after the layout request, so OnResize sees the size the parent's layout settled on. It
  // is held back while the component is loading.
  if (sized && !ComponentState().Contains(csLoading)) Resize();
}

void TControl::request_align() {
  // A control with alNone that keeps both its left and top anchors asks for nothing: {akTop,
  // akRight} requests a layout, {akLeft, akTop, akRight} does not.
  if (parent_ && (align_ != alNone || !anchors_.Contains(akLeft) || !anchors_.Contains(akTop)))
    parent_->align_children(this);
}

void TControl::UpdateAnchorRules() {
  if (!parent_) return;
  // In a parent 300 wide, a control at Left 200 with Width 80 gets a right margin of 20; past the
  // edge the margin is negative. The sum is made in 64 bits because Left plus Width can exceed
  // int.
  anchor_margin_ = {EdgeDistance(parent_->ClientWidth(), int64_t{left_} + width_),
                    EdgeDistance(parent_->ClientHeight(), int64_t{top_} + height_)};
}

TPoint TControl::ClientOrigin() const {
  // Without a parent, Left and Top themselves serve as the screen position. Otherwise origins add
  // up along the parents: a parent origin of (100, 50) and a control at (10, 20) give (110, 70).
  if (!parent_) return {left_, top_};
  TPoint p = parent_->ClientOrigin();
  return {p.x + left_, p.y + top_};
}

TPoint TControl::ClientToScreen(TPoint p) const {
  TPoint o = ClientOrigin();
  return {p.x + o.x, p.y + o.y};
}

TPoint TControl::ScreenToClient(TPoint p) const {
  TPoint o = ClientOrigin();
  return {p.x - o.x, p.y - o.y};
}

void TControl::SetAlign(TAlign value) {
  if (value == align_) return;
  TAlign old = align_;
  align_ = value;
  // Every change of Align resets the anchors, so custom Anchors must be set after Align.
  anchors_ = TAnchors{akLeft, akTop};
  if (parent_ && (value != alNone || old != alNone)) parent_->align_children(this);
}

void TControl::SetAnchors(TAnchors value) {
  anchors_ = value;
  // Takes the margins from the present position, so new anchors move nothing by themselves; they
  // matter when the parent is next laid out.
  UpdateAnchorRules();
}

void TControl::constraints_changed(TObject*) {
  // Passing the current bounds is enough, because set_bounds applies the limits before it tests
  // whether anything changed.
  SetBounds(left_, top_, width_, height_);
}

void TControl::SetAutoSize(bool value) {
  if (value == auto_size_) return;
  auto_size_ = value;
  if (value) AdjustSize();
}

void TControl::AdjustSize() {
  if (!auto_size_) return;
  int w = width_, h = height_;
  // The proposal starts from the current size, so the base CanAutoSize, which accepts it
  // untouched, changes nothing.
  if (CanAutoSize(w, h)) SetBounds(left_, top_, w, h);
}

bool TControl::CanResize(int& new_width, int& new_height) {
  bool resize = true;
  if (OnCanResize) OnCanResize(this, new_width, new_height, resize);
  return resize;
}

bool TControl::CanAutoSize(int&, int&) {
  return true;
}

void TControl::ConstrainedResize(int& min_width, int& min_height, int& max_width, int& max_height) {
  if (OnConstrainedResize) OnConstrainedResize(this, min_width, min_height, max_width, max_height);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

// ---- state

void TControl::SetVisible(bool value) {
  if (value == visible_) return;
  // Passes true instead of visible_, so the area is repainted both when the control disappears and
  // when it appears.
  if (!value) InvalidateControl(true, false);
  visible_ = value;
  if (value) InvalidateControl(true, false);
  const THeld<TControl> self(this);
  Perform(CM_VISIBLECHANGED, value);
  if (self) request_align();
}

bool TControl::Showing() const {
  // The base version answers false for a control without a parent, whatever Visible says.
  return visible_ && parent_ && parent_->Showing();
}

void TControl::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor value) {
  // Cleared before the comparison: setting the colour the control already has still stops it
  // following its parent.
  parent_color_ = false;
  if (value == color_) return;
  color_ = value;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool value) {
  // Turning this off keeps the colour last taken. Turning it on without a parent takes effect when
  // SetParent next calls take_parent_look.
  parent_color_ = value;
  if (value) take_parent_look();
}

void TControl::SetParentFont(bool value) {
  parent_font_ = value;
  if (value) take_parent_look();
}

void TControl::font_changed(TObject*) {
  // Tells a font copied from the parent from one changed on the control itself; only the latter
  // ends ParentFont.
  if (!taking_parent_font_) parent_font_ = false;
  Perform(CM_FONTCHANGED);
}

void TControl::take_parent_look() {
  if (!parent_) return;
  if (parent_color_ && color_ != parent_->color_) {
    color_ = parent_->color_;
    const THeld<TControl> self(this);
    Perform(CM_COLORCHANGED);
    // The colour handler may have freed the control or taken it out of its parent, and the font
    // step below reads parent_.
    if (!self || !parent_) return;
  }
  if (parent_font_) {
    // Must be set for the whole Assign, which reaches font_changed through OnChange; otherwise
    // taking the parent's font would clear parent_font_.
    taking_parent_font_ = true;
    const TUndoUnlessGone done(this, [this] { taking_parent_font_ = false; });
    font_.Assign(&parent_->font_);
  }
}

void TControl::SetCursor(TCursor value) {
  if (value == cursor_) return;
  cursor_ = value;
  Perform(CM_CURSORCHANGED);
}

void TControl::SetText(const AnsiString& value) {
  if (value == text_) return;
  const THeld<TControl> self(this);
  // text_ is not written here: Dispatch stores it when WM_SETTEXT arrives, so a replaced
  // WindowProc can see or alter the text first.
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
  if (self) Perform(CM_TEXTCHANGED);
}

bool TControl::MouseCapture() const {
  return GetCaptureControl() == this;
}

void TControl::SetMouseCapture(bool value) {
  // Also keeps a control from releasing a capture that another one holds: false then equals
  // MouseCapture() and nothing happens.
  if (value == MouseCapture()) return;
  if (value)
    SetCaptureControl(this);
  else
    SetCaptureControl(nullptr);
}

// ---- painting

void TControl::InvalidateControl(bool is_visible, bool is_opaque) {
  (void)is_opaque;
  if (!is_visible || !parent_ || !parent_->HandleAllocated()) return;
  // The bounds are already in the parent's client coordinates, as InvalidateRect on the parent's
  // handle needs. The last argument asks for the background to be erased unless the control's
  // style is csOpaque.
  TRect r = BoundsRect();
  InvalidateRect(parent_->Handle(), &r, !control_style_.Contains(csOpaque));
}

void TControl::Invalidate() {
  InvalidateControl(visible_, control_style_.Contains(csOpaque));
}

void TControl::Update() {
  if (parent_) parent_->Update();
}

void TControl::Loaded() {
  TComponent::Loaded();
  UpdateAnchorRules();
  request_align();
}

// ---- messages

LRESULT TControl::Perform(UINT msg, WPARAM wparam, LPARAM lparam) {
  // The message lives on this stack frame and Result starts at 0, so the answer can be read even
  // if the control was freed while proc ran.
  TMessage m{msg, wparam, lparam, 0};
  TWndMethod proc = window_proc_;  // the control may go while it runs
  proc(m);
  return m.Result;
}

void TControl::SetWindowProc(const TWndMethod& proc) {
  window_proc_ = proc ? proc : TWndMethod(this, &TControl::WndProc);
}

void TControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Captures before any handler runs, so that the release reaches this control even when the
      // mouse has left it.
      if (control_style_.Contains(csCaptureMouse)) SetMouseCapture(true);
      // The second press of a double click makes no second Click.
      if (control_style_.Contains(csClickEvents) && m.Msg == WM_LBUTTONDOWN)
        control_state_ << csClicked;
      control_state_ << csLButtonDown;
      break;
    case WM_LBUTTONUP:
      control_state_ >> csLButtonDown;
      break;
    default:
      break;
  }
  // Stays the last step: the control may be gone when Dispatch returns.
  Dispatch(m);
}

void TControl::Dispatch(TMessage& m) {
  // A handler may free the control whose message it handles: the dispatch
  // then stops.
  const THeld<TControl> self(this);
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
      mouse_down(m, mbLeft, {});
      // Only arms the drag: it starts once the mouse has moved the system's drag distance, so a
      // plain click still works.
      if (self && drag_mode_ == dmAutomatic) BeginDrag(false);
      return;
    case WM_RBUTTONDOWN:
      mouse_down(m, mbRight, {});
      return;
    case WM_MBUTTONDOWN:
      mouse_down(m, mbMiddle, {});
      return;
    case WM_LBUTTONDBLCLK:
      if (control_style_.Contains(csClickEvents)) DblClick();  // grids, without click events, report it from MouseDown
      if (self) mouse_down(m, mbLeft, {ssDouble});
      return;
    case WM_RBUTTONDBLCLK:
      mouse_down(m, mbRight, {ssDouble});
      return;
    case WM_MBUTTONDBLCLK:
      mouse_down(m, mbMiddle, {ssDouble});
      return;
    case WM_MOUSEMOVE: {
      TWMMouse mm{m};
      MouseMove(KeysToShiftState(mm.Keys()), mm.XPos(), mm.YPos());
      return;
    }
    case WM_LBUTTONUP: {
      // The capture is let go before Click, so a capture that the click handler takes for itself
      // is not undone afterwards.
      if (control_style_.Contains(csCaptureMouse)) SetMouseCapture(false);
      if (control_state_.Contains(csClicked)) {
        // Cleared before Click, because the handler may free the control. A double click arrives
        // as down, up, double, up and gives one Click and one DblClick, since the second press
        // does not set the flag.
        control_state_ >> csClicked;
        // On a control 80 wide, a release at x = 90 makes no Click, yet MouseUp is still reported.
        if (ClientRect().Contains(TWMMouse{m}.Pos())) Click();
      }
      if (self) mouse_up(m, mbLeft);
      return;
    }
    case WM_RBUTTONUP:
      mouse_up(m, mbRight);
      return;
    case WM_MBUTTONUP:
      mouse_up(m, mbMiddle);
      return;
    case WM_MOUSEWHEEL: {
      TWMMouseWheel w{m};
      if (DoMouseWheel(KeysToShiftState(w.Keys()), w.WheelDelta(), w.Pos())) {
        m.Result = 1;
        return;
      }
      if (!self) return;
      break;
    }
    case WM_CONTEXTMENU: {
      TPoint p = PointFromLParam(m.LParam);
      // (-1, -1) marks the keyboard and must not be converted. Both parts have to be -1: (-1, 300)
      // is a real screen position.
      if (p.x != -1 || p.y != -1) p = ScreenToClient(p);
      bool handled = false;
      DoContextPopup(p, handled);
      if (handled || !self) {
        m.Result = 1;
        return;
      }
      if (TPopupMenu* menu = GetPopupMenu(); menu && menu->AutoPopup()) {
        TPoint at = PointFromLParam(m.LParam);
        // A keyboard request has no mouse position, so the menu opens at the control's top-left
        // corner.
        if (at.x == -1 && at.y == -1) at = ClientToScreen({0, 0});
        menu->SetPopupComponent(this);
        menu->Popup(at.x, at.y);
        m.Result = 1;
        return;
      }
      break;
    }
    case CM_DRAG:
      drag_message(m);
      return;
    case CM_PARENTCOLORCHANGED:
    case CM_PARENTFONTCHANGED:
      take_parent_look();
      return;
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
      Invalidate();
      return;
    case WM_CANCELMODE:
    case CM_CANCELMODE:
      if (MouseCapture()) SetMouseCapture(false);
      return;
    case WM_SETTEXT:
      // The text is copied out of the caller's buffer; a null pointer means empty text.
      text_ = m.LParam ? AnsiString(reinterpret_cast<const char*>(m.LParam)) : AnsiString();
      m.Result = 1;
      return;
    case WM_GETTEXTLENGTH:
      m.Result = static_cast<LRESULT>(text_.size());
      return;
    default:
      break;
  }
  DefaultHandler(m);
}

// Leaves the message untouched, so one that nobody answers returns the 0 that Perform started
// with.
void TControl::DefaultHandler(TMessage&) {}

void TControl::mouse_down(TMessage& m, TMouseButton button, TShiftState shift) {
  TWMMouse mm{m};
  MouseDown(button, KeysToShiftState(mm.Keys()) + shift, mm.XPos(), mm.YPos());
}

void TControl::mouse_up(TMessage& m, TMouseButton button) {
  TWMMouse mm{m};
  MouseUp(button, KeysToShiftState(mm.Keys()), mm.XPos(), mm.YPos());
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

bool TControl::DoMouseWheel(TShiftState shift, int wheel_delta, TPoint mouse_pos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, shift, wheel_delta, mouse_pos, handled);
  // The directional events run only when OnMouseWheel left the message unhandled; a delta of -120
  // goes to DoMouseWheelDown, 120 to DoMouseWheelUp.
  if (!handled)
    handled =
        wheel_delta < 0 ? DoMouseWheelDown(shift, mouse_pos) : DoMouseWheelUp(shift, mouse_pos);
  return handled;
}

bool TControl::DoMouseWheelDown(TShiftState shift, TPoint mouse_pos) {
  bool handled = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, shift, mouse_pos, handled);
  return handled;
}

bool TControl::DoMouseWheelUp(TShiftState shift, TPoint mouse_pos) {
  bool handled = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, shift, mouse_pos, handled);
  return handled;
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
  popup_menu_ = menu;
  // Asks the menu to report its destruction, upon which Notification clears the pointer; without
  // this popup_menu_ would dangle. A report from a menu that has since been replaced no longer
  // matches popup_menu_ and is ignored.
  if (menu) menu->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == popup_menu_) popup_menu_ = nullptr;
}

void TControl::DoContextPopup(TPoint mouse_pos, bool& handled) {
  if (OnContextPopup) OnContextPopup(this, mouse_pos, handled);
}

// ---- drag and drop

void TControl::BeginDrag(bool immediate, int threshold) {
  DragManager::begin(this, immediate, threshold);
}

void TControl::EndDrag(bool drop) {
  // Guards the shared drag state: a control that is not the source cannot end another control's
  // drag.
  if (Dragging()) DragManager::end(drop);
}

bool TControl::Dragging() const {
  return DragManager::source() == this;
}

void TControl::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
  // Overwrites what the caller passed in. With a handler, accept starts as true, so the handler
  // has to clear it to refuse.
  accept = static_cast<bool>(OnDragOver);
  if (accept) OnDragOver(this, source, x, y, state, accept);
}

void TControl::DragDrop(TObject* source, int x, int y) {
  if (OnDragDrop) OnDragDrop(this, source, x, y);
}

void TControl::DoStartDrag(TDragObject*& drag_object) {
  // The pointer is passed by reference, so the handler can put a drag object of its own in its
  // place.
  if (OnStartDrag) OnStartDrag(this, drag_object);
}

void TControl::DoEndDrag(TObject* target, int x, int y) {
  if (OnEndDrag) OnEndDrag(this, target, x, y);
}

void TControl::drag_message(TMessage& m) {
  auto* rec = reinterpret_cast<TDragRec*>(m.LParam);
  if (!rec) return;
  // The record holds a screen position, while the drag methods and their events expect client
  // coordinates.
  TPoint p = ScreenToClient(rec->Pos);
  TObject* source = rec->Source ? rec->Source->DragSource() : nullptr;
  switch (static_cast<TDragMessage>(m.WParam)) {
    case dmDragEnter:
    case dmDragLeave:
    case dmDragMove: {
      TDragState state = m.WParam == dmDragEnter   ? dsDragEnter
                         : m.WParam == dmDragLeave ? dsDragLeave
                                                   : dsDragMove;
      bool accept = true;
      DragOver(source, p.x, p.y, state, accept);
      m.Result = accept ? 1 : 0;
      return;
    }
    case dmDragDrop:
      DragDrop(source, p.x, p.y);
      return;
    case dmFindTarget:
      // Answers with the control's own address, which the sender has to cast back from the
      // LRESULT.
      m.Result = reinterpret_cast<LRESULT>(this);
      return;
    default:
      return;
  }
}
