// TWinControl: a control with a window of its own, which can parent other
// controls and take the keyboard focus.
//
// The window handle is made when it is first asked for (the parent's first:
// a child window needs its parent's) and for the visible windowed children
// of a window that gets one; it is destroyed with the control, when the
// control leaves its parent, and re-made by RecreateWnd. HandleAllocated
// tells whether it exists now.
//
// Children: the controls it parents, non-windowed ones (painted on this
// window, hit-tested by it) below windowed ones, each kind in z-order from
// the bottom; Controls(i) lists them in that order. They are freed with the
// parent, last first.
//
// Layout: aligned children are placed in the client area (alTop, alBottom,
// alLeft, alRight, then alClient, each kind in its order of position);
// anchored ones keep their distances from the anchored edges when the
// client area is resized.
#pragma once

#include <vector>

#include "platform/controls/control.h"
#include "platform/controls/window_handle.h"
#include "platform/graphics/device_context.h"

struct TCreateParams {
  AnsiString Caption;
  uint32_t Style = 0;
  uint32_t ExStyle = 0;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  HWND WndParent = nullptr;
  struct {
    uint32_t style = 0;
  } WindowClass;
  AnsiString WinClassName;
};

using TKeyEvent = TClosure<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = TClosure<void(TObject* Sender, char& Key)>;

class TWinControl : public TControl {
  ZERVA_CLASS(TWinControl, TControl)

  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;
  void BeforeDestruction() override;

  // ---- window
  // The window's handle, made on first use.
  HWND Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  void HandleNeeded() { Handle(); }
  // Destroys the window and makes it again (with fresh CreateParams) when
  // it existed.
  void RecreateWnd();
  // Destroys the window (and its children's) if it exists.
  void DestroyHandle();
  bool Showing() const override;

  // ---- children
  int ControlCount() const { return static_cast<int>(graphic_.size() + windowed_.size()); }
  // EListError outside 0..ControlCount()-1.
  TControl* Controls(int index) const;
  // The children as they are now, in Controls order: the snapshot a walk
  // that runs their handlers takes (Living, held.h).
  std::vector<TControl*> ControlList() const;
  // The topmost visible child whose bounds hold p (client coordinates):
  // windowed children are considered only with allow_windowed, disabled
  // ones only with allow_disabled.
  TControl* ControlAtPos(TPoint p, bool allow_disabled, bool allow_windowed = false) const;
  bool ContainsControl(const TControl* control) const;
  void SetZOrder(bool top) override;
  // The controls owned by root, in Controls order: what a stream holds.
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  void Loaded() override;
  void DisableAlign() { ++align_disabled_; }
  // Re-aligns when the last DisableAlign is undone.
  void EnableAlign();
  void Realign();

  // ---- focus and keyboard
  bool Focused() const;
  // Showing and enabled, and so is every parent.
  virtual bool CanFocus() const;
  // Moves the focus here. EInvalidOperation "Cannot focus a disabled or
  // invisible window" when it cannot take it.
  virtual void SetFocus();
  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool value);
  // The position among the parent's windowed children in tab order.
  int TabOrder() const;
  void SetTabOrder(int value);
  // The windowed child after current in tab order that can take the focus
  // (wrapping round), searching nested children; null when none.
  TWinControl* FindNextControl(TWinControl* current, bool go_forward, bool check_tab_stop,
                               bool check_parent) const;

  bool Ctl3D() const { return ctl3d_; }
  void SetCtl3D(bool value);
  bool DoubleBuffered() const { return double_buffered_; }
  void SetDoubleBuffered(bool value) { double_buffered_ = value; }

  void SetVisible(bool value) override;
  void Invalidate() override;
  void Update() override;

  // For the window system: paints the update area (WM_ERASEBKGND when
  // erase, then WM_PAINT, each with a context over that area).
  void PaintPass(const TRect& update, bool erase);

  void WndProc(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;
  // The system's default answers: WM_SETCURSOR shows the cursor of the
  // control under the mouse, the wheel and WM_CONTEXTMENU go on to the
  // parent window, WM_ERASEBKGND reports erased.
  void DefaultHandler(TMessage& Message) override;

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

 protected:
  // What the window is made with; overrides adjust styles (base: WS_CHILD
  // and WS_CLIPSIBLINGS under a parent, CS_DBLCLKS for csDoubleClicks).
  virtual void CreateParams(TCreateParams& params);
  virtual void CreateWnd();
  virtual void DestroyWnd();
  // Places the aligned and anchored children in rect, which starts as the
  // client area (AdjustClientRect) and shrinks as they take their sides.
  virtual void AlignControls(TControl* control, TRect& rect);
  virtual void AdjustClientRect(TRect& rect) { (void)rect; }
  // Moves child to position order among its kind (clamped).
  void SetChildOrder(TComponent* child, int order) override;
  virtual void DoEnter();
  virtual void DoExit();
  virtual void KeyDown(uint16_t& key, TShiftState shift);
  virtual void KeyUp(uint16_t& key, TShiftState shift);
  virtual void KeyPress(char& key);
  // The paint pass: WM_PAINT (WParam the context; 0: one over the whole
  // client area) calls PaintWindow, then paints the visible non-windowed
  // children over it in z-order, each through a context of its own.
  virtual void PaintWindow(HDC dc);
  // Paints the visible non-windowed children that meet dc's clip area, from
  // first (null: the bottom one) up.
  void PaintControls(HDC dc, TControl* first);

 private:
  friend class TControl;
  void free_controls();
  void create_handle();
  void insert_control(TControl* control);
  void remove_control(TControl* control);
  void align_children(TControl* control);
  void anchor_children();
  void key_down(TMessage& m);
  void key_up(TMessage& m);
  void key_char(TMessage& m);
  void dialog_key(TMessage& m);
  bool forward_mouse(TMessage& m);
  bool set_cursor(TMessage& m);
  void tab_order_list(std::vector<TWinControl*>& list) const;

  std::vector<TControl*> graphic_;   // non-windowed children, bottom first
  std::vector<TControl*> windowed_;  // windowed children, bottom first
  std::vector<TWinControl*> tab_list_;
  HWND handle_ = nullptr;
  int align_disabled_ = 0;
  bool aligning_ = false;
  bool tab_stop_ = false;
  bool ctl3d_ = true;
  bool double_buffered_ = false;
};
