// TControl: a component that is shown inside a windowed control, its Parent.
//
// The parent lists its controls (win_control.h) and frees them when it is
// freed; a control that is freed leaves its parent. Owner and Parent are
// independent: a control may be owned by a form and parented by a panel.
//
// Messages: Perform hands a message to WindowProc, a closure that starts as
// the control's own WndProc and that another object may replace (keeping the
// previous one to pass messages on). WndProc does the mouse bookkeeping and
// calls Dispatch, which subclasses override for the messages they handle,
// passing the rest to inherited::Dispatch; what nobody handles ends in
// DefaultHandler.
//
// Geometry: Left/Top are in the parent's client coordinates; the client area
// starts at (0, 0) and covers the whole control (there is no frame).
// Headless: a control keeps its state; what it paints goes to the canvas of
// the paint pass (win_control.h).
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/classes/component.h"
#include "platform/controls/cursor.h"
#include "platform/controls/messages.h"
#include "platform/controls/size_constraints.h"
#include "platform/graphics/font.h"

class TWinControl;
class TDragObject;
class TPopupMenu;

ZERVA_ENUM(TAlign, uint8_t, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom);
ZERVA_ENUM(TAnchorKind, uint8_t, akLeft, akTop, akRight, akBottom);
using TAnchors = Set<TAnchorKind, akLeft, akBottom>;

ZERVA_ENUM(TShiftStateItem, uint8_t, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble);
using TShiftState = Set<TShiftStateItem, ssShift, ssDouble>;

ZERVA_ENUM(TMouseButton, uint8_t, mbLeft, mbRight, mbMiddle);

ZERVA_ENUM(TControlStyleItem, uint8_t, csAcceptsControls, csCaptureMouse, csDesignInteractive,
           csClickEvents, csFramed, csSetCaption, csOpaque, csDoubleClicks, csFixedWidth,
           csFixedHeight, csNoDesignVisible, csReplicatable, csNoStdEvents, csDisplayDragImage,
           csReflector, csActionClient, csMenuEvents);
using TControlStyle = Set<TControlStyleItem, csAcceptsControls, csMenuEvents>;

ZERVA_ENUM(TControlStateItem, uint8_t, csLButtonDown, csClicked, csPalette, csReadingState,
           csAlignmentNeeded, csFocusing, csCreating, csPaintCopy, csCustomPaint,
           csDestroyingHandle, csDocking);
using TControlState = Set<TControlStateItem, csLButtonDown, csDocking>;

ZERVA_ENUM(TDragMode, uint8_t, dmManual, dmAutomatic);
ZERVA_ENUM(TDragState, uint8_t, dsDragEnter, dsDragLeave, dsDragMove);

using TWndMethod = TClosure<void(TMessage& Message)>;
using TMouseEvent =
    TClosure<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TClosure<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent = TClosure<void(TObject* Sender, TShiftState Shift, int WheelDelta,
                                       TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent =
    TClosure<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TDragOverEvent =
    TClosure<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = TClosure<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TStartDragEvent = TClosure<void(TObject* Sender, TDragObject*& DragObject)>;
using TEndDragEvent = TClosure<void(TObject* Sender, TObject* Target, int X, int Y)>;
using TContextPopupEvent = TClosure<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TCanResizeEvent =
    TClosure<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;
using TConstrainedResizeEvent =
    TClosure<void(TObject* Sender, int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight)>;

// The distance from one edge to another. Stored geometry can lie anywhere in
// the int range, so it is taken in 64 bits and clamped back.
inline int EdgeDistance(int64_t from, int64_t to) {
  return static_cast<int>(std::clamp<int64_t>(from - to, INT_MIN, INT_MAX));
}

// The shift state a mouse message's MK_ flags give, with Alt from the key
// state table.
TShiftState KeysToShiftState(WPARAM keys);

class TControl : public TComponent {
  ZERVA_CLASS(TControl, TComponent)

  explicit TControl(TComponent* owner);
  ~TControl() override;
  void BeforeDestruction() override;

  // ---- tree
  TWinControl* Parent() const { return parent_; }
  // Leaves the current parent, then joins the top of parent's controls of
  // its kind (null: no parent). EInvalidOperation when parent is this
  // control or lies inside it; nothing changes then.
  virtual void SetParent(TWinControl* parent);
  // Controls stream inside their parent (win_control.h GetChildren).
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;
  // Moves the control to the top (painted last, hit first) or bottom of its
  // parent's controls of its kind; windowed controls always lie above the
  // non-windowed ones.
  void BringToFront() { SetZOrder(true); }
  void SendToBack() { SetZOrder(false); }
  virtual void SetZOrder(bool top);

  // ---- geometry
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
  void SetTop(int value) { SetBounds(left_, value, width_, height_); }
  void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
  void SetHeight(int value) { SetBounds(left_, top_, width_, value); }
  // Moves and sizes the control (CanResize and the constraints may change
  // the size), tells it (WM_WINDOWPOSCHANGED, WM_SIZE, OnResize) and
  // re-aligns the parent when the control is aligned.
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  virtual TRect ClientRect() const { return Rect(0, 0, width_, height_); }
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  void SetClientWidth(int value) { SetWidth(width_ - ClientWidth() + value); }
  void SetClientHeight(int value) { SetHeight(height_ - ClientHeight() + value); }
  // The screen position of the client area's top-left corner.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;

  TAlign Align() const { return align_; }
  void SetAlign(TAlign value);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors value);
  // The size limits; a change brings the current size inside them.
  TSizeConstraints* Constraints() { return &constraints_; }
  void SetConstraints(TSizeConstraints* value) { constraints_.Assign(value); }
  // AutoSize: the control takes the size CanAutoSize proposes whenever
  // AdjustSize is called (and when AutoSize is turned on).
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool value);
  virtual void AdjustSize();
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& value) { hint_ = value; }
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool value) { show_hint_ = value; }
  // The menu a right click opens (WM_CONTEXTMENU, after OnContextPopup).
  TPopupMenu* PopupMenu() const { return popup_menu_; }
  void SetPopupMenu(TPopupMenu* menu);

  // ---- state
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and so is every parent up to a window that is on screen.
  virtual bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool value);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor value);
  const AnsiString& Caption() const { return text_; }
  void SetCaption(const AnsiString& value) { SetText(value); }
  const AnsiString& Text() const { return text_; }
  // Sends WM_SETTEXT, then CM_TEXTCHANGED when the text changed.
  void SetText(const AnsiString& value);
  // The background colour; ParentColor: the parent's, followed as it changes.
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  bool ParentColor() const { return parent_color_; }
  void SetParentColor(bool value);
  // The text font; ParentFont: the parent's, followed as it changes.
  // Changing the font itself clears ParentFont.
  TFont* Font() { return &font_; }
  void SetFont(TFont* value) { font_.Assign(value); }
  bool ParentFont() const { return parent_font_; }
  void SetParentFont(bool value);
  TControlStyle ControlStyle() const { return control_style_; }
  void SetControlStyle(TControlStyle value) { control_style_ = value; }
  TControlState ControlState() const { return control_state_; }
  void SetControlState(TControlState value) { control_state_ = value; }
  // While captured, every mouse message goes to this control.
  bool MouseCapture() const;
  void SetMouseCapture(bool value);

  // ---- painting
  // Marks the control's area for repainting by the next paint pass.
  virtual void Invalidate();
  // Paints what is invalid now (the parent's window for a non-windowed
  // control).
  virtual void Update();
  void Repaint() {
    Invalidate();
    Update();
  }
  void Refresh() { Repaint(); }

  // ---- messages
  // Sends a message to WindowProc and answers its Result.
  LRESULT Perform(UINT msg, WPARAM wparam = 0, LPARAM lparam = 0);
  // After reading: the anchors take the parent's size as read, and the
  // parent lays its children out.
  void Loaded() override;
  const TWndMethod& WindowProc() const { return window_proc_; }
  // Replaces the entry point of every message; an empty closure restores
  // WndProc.
  void SetWindowProc(const TWndMethod& proc);
  virtual void WndProc(TMessage& Message);
  virtual void Dispatch(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message);

  // ---- drag and drop (drag_manager.h runs the protocol)
  TDragMode DragMode() const { return drag_mode_; }
  void SetDragMode(TDragMode value) { drag_mode_ = value; }
  TCursor DragCursor() const { return drag_cursor_; }
  void SetDragCursor(TCursor value) { drag_cursor_ = value; }
  // Starts a drag now (immediate) or once the mouse has moved threshold
  // pixels from here (negative: the system's drag distance, SM_CXDRAG).
  void BeginDrag(bool immediate, int threshold = -1);
  // Ends this control's drag: drops on the current target when drop and the
  // target accepts, else cancels.
  void EndDrag(bool drop);
  bool Dragging() const;
  // Asks OnDragOver (no handler: refused).
  virtual void DragOver(TObject* source, int x, int y, TDragState state, bool& accept);
  virtual void DragDrop(TObject* source, int x, int y);
  virtual void DoStartDrag(TDragObject*& drag_object);
  virtual void DoEndDrag(TObject* target, int x, int y);

  // ---- events
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TMouseWheelEvent OnMouseWheel;
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TMouseWheelUpDownEvent OnMouseWheelUp;
  TNotifyEvent OnResize;
  TCanResizeEvent OnCanResize;
  TConstrainedResizeEvent OnConstrainedResize;
  TContextPopupEvent OnContextPopup;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TStartDragEvent OnStartDrag;
  TEndDragEvent OnEndDrag;

 protected:
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // OnMouseWheel, then DoMouseWheelDown/Up by the sign of delta; true when
  // handled (then the parent does not see the wheel).
  virtual bool DoMouseWheel(TShiftState shift, int wheel_delta, TPoint mouse_pos);
  virtual bool DoMouseWheelDown(TShiftState shift, TPoint mouse_pos);
  virtual bool DoMouseWheelUp(TShiftState shift, TPoint mouse_pos);
  // OnContextPopup; mouse_pos in client coordinates, (-1, -1) from the
  // keyboard.
  virtual void DoContextPopup(TPoint mouse_pos, bool& handled);
  // The menu WM_CONTEXTMENU opens; base: PopupMenu.
  virtual TPopupMenu* GetPopupMenu() { return popup_menu_; }
  // Forgets a popup menu that is freed.
  void Notification(TComponent* component, TOperation operation) override;
  virtual void Resize();
  virtual bool CanResize(int& new_width, int& new_height);
  virtual bool CanAutoSize(int& new_width, int& new_height);
  virtual void ConstrainedResize(int& min_width, int& min_height, int& max_width, int& max_height);
  // Marks the control's area invalid on the parent's surface.
  void InvalidateControl(bool is_visible, bool is_opaque);
  // The control's bounds changed by its parent's layout (alignment or
  // anchors): no re-alignment request, anchors kept.
  void SetBoundsFromLayout(int left, int top, int width, int height);
  // Remembers the distances from the parent's right and bottom edges that
  // anchors keep.
  void UpdateAnchorRules();

 private:
  friend class TWinControl;
  void leave_parent();
  void set_bounds(int left, int top, int width, int height, bool from_layout);
  void mouse_down(TMessage& m, TMouseButton button, TShiftState shift);
  void mouse_up(TMessage& m, TMouseButton button);
  void drag_message(TMessage& m);
  void request_align();
  void font_changed(TObject* sender);
  bool anchors_stored() const { return anchors_ != TAnchors{akLeft, akTop}; }
  bool color_stored() const { return !parent_color_; }
  bool font_stored() const { return !parent_font_; }
  void constraints_changed(TObject* sender);
  void take_parent_look();

  TWinControl* parent_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  TSizeConstraints constraints_;
  bool auto_size_ = false;
  AnsiString hint_;
  bool show_hint_ = false;
  TPopupMenu* popup_menu_ = nullptr;
  TPoint anchor_margin_;  // distance of the right and bottom edges from the parent's
  TAlign align_ = alNone;
  TAnchors anchors_{akLeft, akTop};
  bool visible_ = true;
  bool enabled_ = true;
  TCursor cursor_ = crDefault;
  TCursor drag_cursor_ = crDrag;
  TDragMode drag_mode_ = dmManual;
  AnsiString text_;
  TColor color_ = clWindow;
  bool parent_color_ = true;
  TFont font_;
  bool parent_font_ = true;
  bool taking_parent_font_ = false;
  TControlStyle control_style_{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TControlState control_state_;
  TWndMethod window_proc_;
};
