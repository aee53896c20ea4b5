#include "platform/controls/buttons.h"

#include "platform/controls/form.h"

ZERVA_PUBLISHED(TButtonControl,
                Property("Caption", &TControl::Caption, &TControl::SetCaption))
ZERVA_PUBLISHED(TButton,
                Property("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false),
                Property("Default", &TButton::Default, &TButton::SetDefault).Default(false),
                Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0))
ZERVA_PUBLISHED(TCheckBox,
                Property("Alignment", &TCheckBox::Alignment, &TCheckBox::SetAlignment).Default(taRightJustify),
                Property("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed).Default(false),
                Property("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked).Default(false),
                Property("State", &TCheckBox::State, &TCheckBox::SetState).Default(cbUnchecked))
ZERVA_PUBLISHED(TRadioButton,
                Property("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment).Default(taRightJustify),
                Property("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false))

// ---- TButtonControl

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
  SetTabStop(true);
  SetBounds(0, 0, 75, 25);
}

void TButtonControl::Dispatch(TMessage& m) {
  // The mouse path of TControl ends in Click; route it to UserClick.
  if (m.Msg == WM_LBUTTONUP && ControlState().Contains(csClicked)) {
    user_click_ = true;
    TWinControl::Dispatch(m);
    user_click_ = false;
    return;
  }
  TWinControl::Dispatch(m);
}

void TButtonControl::Click() {
  if (user_click_) {
    user_click_ = false;
    UserClick();
    return;
  }
  TWinControl::Click();
}

void TButtonControl::KeyUp(uint16_t& key, TShiftState shift) {
  TWinControl::KeyUp(key, shift);
  if (key == VK_SPACE && Enabled()) {
    user_click_ = true;
    Click();
  }
}

// ---- TButton

TButton::TButton(TComponent* owner) : TButtonControl(owner) {}

void TButton::Click() {
  if (TCustomForm* form = GetParentForm(this); form && modal_result_ != mrNone) form->SetModalResult(modal_result_);
  TButtonControl::Click();
}

void TButton::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_DIALOGKEY: {
      const uint16_t key = TWMKey{m}.CharCode();
      if (((key == VK_RETURN && default_) || (key == VK_ESCAPE && cancel_)) && CanFocus()) {
        Click();
        m.Result = 1;
        return;
      }
      break;
    }
    case WM_GETDLGCODE:
      m.Result = default_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON;
      return;
    default:
      break;
  }
  TButtonControl::Dispatch(m);
}

// ---- TCheckBox

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 97, 17); }

void TCheckBox::SetState(TCheckBoxState value) {
  if (value == state_) return;
  state_ = value;
  Invalidate();
  if (!ComponentState().Contains(csLoading)) TControl::Click();
}

void TCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked: SetState(allow_grayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

// ---- TRadioButton

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 113, 17); }

void TRadioButton::SetChecked(bool value) {
  if (value == checked_) return;
  checked_ = value;
  Invalidate();
  if (!value) return;
  if (TWinControl* parent = Parent()) {
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i)); other && other != this)
        other->SetChecked(false);
  }
  if (!ComponentState().Contains(csLoading)) TControl::Click();
}
