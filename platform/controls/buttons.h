// Push buttons, check boxes and radio buttons: windowed controls that a
// click (mouse, or Space while focused) acts on.
//
// TButton: Default answers Enter and Cancel answers Escape anywhere on its
// form (CM_DIALOGKEY); a click sets the form's ModalResult to the button's
// (ending a modal loop) before OnClick.
// TCheckBox: a click toggles State (through cbGrayed when AllowGrayed);
// every change of Checked or State fires OnClick, as on the desktop.
// TRadioButton: checking one unchecks the radio buttons of the same parent;
// OnClick fires when it becomes checked.
#pragma once

#include "platform/controls/custom_control.h"
#include "platform/controls/control_enums.h"
#include "platform/controls/win_const.h"

ZERVA_ENUM(TCheckBoxState, uint8_t, cbUnchecked, cbChecked, cbGrayed);

class TButtonControl : public TCustomControl {
  ZERVA_CLASS(TButtonControl, TCustomControl)
  explicit TButtonControl(TComponent* owner);

  void Dispatch(TMessage& Message) override;

 protected:
  // A user's click goes to UserClick; a call from code to OnClick.
  void Click() override;
  void KeyUp(uint16_t& key, TShiftState shift) override;
  // What a click of the mouse or the keyboard does; base: Click.
  virtual void UserClick() { Click(); }

 private:
  bool user_click_ = false;
};

class TButton : public TButtonControl {
  ZERVA_CLASS(TButton, TButtonControl)
  explicit TButton(TComponent* owner);

  bool Default() const { return default_; }
  void SetDefault(bool value) { default_ = value; }
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }
  TModalResult ModalResult() const { return modal_result_; }
  void SetModalResult(TModalResult value) { modal_result_ = value; }
  // Clicks the button as a user would.
  void Click() override;

  void Dispatch(TMessage& Message) override;

 protected:
  void Paint() override;

 private:
  bool default_ = false;
  bool cancel_ = false;
  TModalResult modal_result_ = mrNone;
};

class TCheckBox : public TButtonControl {
  ZERVA_CLASS(TCheckBox, TButtonControl)
  explicit TCheckBox(TComponent* owner);

  bool Checked() const { return state_ == cbChecked; }
  void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return state_; }
  // Fires OnClick when the state changes.
  void SetState(TCheckBoxState value);
  bool AllowGrayed() const { return allow_grayed_; }
  void SetAllowGrayed(bool value) { allow_grayed_ = value; }
  TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(TLeftRight value) { alignment_ = value; }
  // The next state a click gives.
  void Toggle();

 protected:
  void UserClick() override { Toggle(); }
  void Paint() override;

 private:
  TCheckBoxState state_ = cbUnchecked;
  bool allow_grayed_ = false;
  TLeftRight alignment_ = taRightJustify;
};

class TRadioButton : public TButtonControl {
  ZERVA_CLASS(TRadioButton, TButtonControl)
  explicit TRadioButton(TComponent* owner);

  bool Checked() const { return checked_; }
  // Checking unchecks the other radio buttons of the parent and fires OnClick.
  void SetChecked(bool value);
  TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(TLeftRight value) { alignment_ = value; }

 protected:
  void UserClick() override { SetChecked(true); }
  void Paint() override;

 private:
  bool checked_ = false;
  TLeftRight alignment_ = taRightJustify;
};
