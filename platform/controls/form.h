// TCustomForm / TForm: a top-level window with a frame and caption, shown
// modelessly (Show) or modally (ShowModal), and TFrame, a reusable panel of
// controls that lives inside another window.
//
// A top-level form shown becomes the active window (window_system.h) and
// fires OnActivate; it fires OnDeactivate when another window is activated
// or it is hidden. OnDestroy fires however the form goes, Free or delete,
// unless its owner frees it.
//
// Both are built in two phases (form_stream.h): the object is constructed
// completely, then its stored layout is read into it, so handlers bound by
// name and Loaded overrides reach the real class.
//
// Modal loop: ShowModal shows the form and asks the modal hook of
// dialog_hooks.h to act on it (as a user would: click, type); the loop ends
// when ModalResult turns non-zero and OnCloseQuery agrees. The answer is that
// ModalResult (mrCancel when the hook leaves it unset). A form that refuses
// to close 64 times running ends the loop with EInvalidOperation rather than
// hang a script. The form owns its components; the caller owns the form.
#pragma once

#include "platform/controls/control_enums.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/win_const.h"

ZERVA_ENUM(TBorderIcon, uint8_t, biSystemMenu, biMinimize, biMaximize, biHelp);
using TBorderIcons = Set<TBorderIcon, biSystemMenu, biHelp>;
ZERVA_ENUM(TPosition, uint8_t, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
           poDesktopCenter, poMainFormCenter, poOwnerFormCenter);
ZERVA_ENUM(TCloseAction, uint8_t, caNone, caHide, caFree, caMinimize);
ZERVA_ENUM(TFormStyle, uint8_t, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop);

using TCloseEvent = TClosure<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TClosure<void(TObject* Sender, bool& CanClose)>;

class TMainMenu;

class TCustomForm : public TCustomControl {
  ZERVA_CLASS(TCustomForm, TCustomControl)

  // A hidden form without a stored layout (forms with one: form_stream.h).
  explicit TCustomForm(TComponent* owner);

  TFormBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TFormBorderStyle value);
  TBorderIcons BorderIcons() const { return border_icons_; }
  void SetBorderIcons(TBorderIcons value) { border_icons_ = value; }
  TPosition Position() const { return position_; }
  void SetPosition(TPosition value) { position_ = value; }
  TFormStyle FormStyle() const { return form_style_; }
  void SetFormStyle(TFormStyle value) { form_style_ = value; }
  // With KeyPreview the form's OnKeyDown sees every key before the focused
  // control (zeroing the key stops it there).
  bool KeyPreview() const { return key_preview_; }
  void SetKeyPreview(bool value) { key_preview_ = value; }
  int PixelsPerInch() const { return pixels_per_inch_; }
  void SetPixelsPerInch(int value) { pixels_per_inch_ = value; }
  int HelpContext() const { return help_context_; }
  void SetHelpContext(int value) { help_context_ = value; }

  // The client area lies inside the frame and below the caption.
  TRect ClientRect() const override;
  TPoint ClientOrigin() const override;
  // Thickness of the frame and of the caption bar for the border style.
  int FrameWidth() const;
  int CaptionHeight() const;
  // The menu bar's height: 0 without a main menu.
  int MenuHeight() const;

  // The main menu shown in the menu bar; WM_COMMAND of its items clicks them.
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* menu);
  // Clicks the menu item whose short cut the key makes; true when one did.
  virtual bool IsShortCut(uint16_t key, TShiftState shift);

  TModalResult ModalResult() const { return modal_result_; }
  void SetModalResult(TModalResult value) { modal_result_ = value; }
  bool Modal() const { return modal_; }
  // Shows the form modally and answers its ModalResult (see above).
  // EInvalidOperation "Cannot make a visible window modal" when the form is
  // already showing or modal.
  virtual TModalResult ShowModal();
  void Show();
  void Hide();
  // Asks OnCloseQuery, then OnClose; a modal form ends with mrCancel, a
  // modeless one is hidden (or freed later, with caFree).
  void Close();
  // OnCloseQuery's answer (true without a handler).
  virtual bool CloseQuery();
  // Frees the form once the messages posted before have been delivered.
  void Release();

  // The control that has (or gets, when the form is shown) the focus.
  TWinControl* ActiveControl() const { return active_control_; }
  void SetActiveControl(TWinControl* control);
  // Remembers the control that took the focus inside the form (every
  // windowed control tells its form on WM_SETFOCUS; the form itself: none);
  // false, remembering nothing, for a control outside the form.
  virtual bool SetFocusedControl(TWinControl* control);
  // Focuses the first control in tab order that can take the focus.
  void SelectFirst();

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  void Dispatch(TMessage& Message) override;
  void BeforeDestruction() override;

 protected:
  void BeforeDelete() noexcept override;
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& action);
  void CreateParams(TCreateParams& params) override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  // Centres or places the form as Position says; called when it is shown.
  void ApplyPosition();

 private:
  void focus_first();

  TFormBorderStyle border_style_ = bsSizeable;
  TBorderIcons border_icons_{biSystemMenu, biMinimize, biMaximize};
  TPosition position_ = poDesigned;
  TFormStyle form_style_ = fsNormal;
  TModalResult modal_result_ = mrNone;
  TWinControl* active_control_ = nullptr;
  TMainMenu* menu_ = nullptr;
  int pixels_per_inch_ = 96;
  int help_context_ = 0;
  bool key_preview_ = false;
  bool modal_ = false;
  bool created_ = false;
};

class TForm : public TCustomForm {
  ZERVA_CLASS(TForm, TCustomForm)
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// A frame: a windowed container whose children come from its own stored
// layout. Its components are owned by the frame, not by the form it sits on.
class TCustomFrame : public TCustomControl {
  ZERVA_CLASS(TCustomFrame, TCustomControl)
  explicit TCustomFrame(TComponent* owner);

 protected:
  TComponent* GetChildOwner() override { return this; }
};

class TFrame : public TCustomFrame {
  ZERVA_CLASS(TFrame, TCustomFrame)
  explicit TFrame(TComponent* owner) : TCustomFrame(owner) {}
};

// The form that control lies on (the top of its parent chain when that is a
// form), or null.
TCustomForm* GetParentForm(const TControl* control);
