/*
 * Turns mouse and key input into clicks on push buttons, check boxes and radio buttons, and paints
 * the three. A release of the mouse or of Space sets user_click_ and reaches Click, which clears
 * the flag and calls UserClick. Check boxes and radio buttons change their state there, and the
 * state change itself fires OnClick through TControl::Click. A push button keeps the base
 * UserClick, which calls Click a second time, now with the flag clear, and so gets to OnClick.
 */
#include "platform/controls/buttons.h"

#include "platform/controls/control_paint.h"
#include "platform/controls/form.h"
#include "platform/graphics/gdi.h"

// The values given to Default match the fields' initial values in the header; change both
// together.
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

TButtonControl::TButtonControl(TComponent* owner) : TCustomControl(owner) {
  // A quick second press is another click, not a double click.
  SetControlStyle(ControlStyle() >> csDoubleClicks);
  SetTabStop(true);
  SetBounds(0, 0, 75, 25);
}

void TButtonControl::Dispatch(TMessage& m) {
  // The mouse path of TControl ends in Click; route it to UserClick.
  if (m.Msg == WM_LBUTTONUP && ControlState().Contains(csClicked)) {
    // Tells Click that the user, not code, is behind the coming call. It is cleared on the way out
    // too, in case the base class never calls Click.
    user_click_ = true;
    // The click's handlers may free the button.
    const TUndoUnlessGone clicked(this, [this] { user_click_ = false; });
    TCustomControl::Dispatch(m);
    return;
  }
  TCustomControl::Dispatch(m);
}

void TButtonControl::Click() {
  if (user_click_) {
    // Must be cleared before UserClick: the base UserClick calls Click again, which would
    // otherwise come back here without end.
    user_click_ = false;
    UserClick();
    return;
  }
  TCustomControl::Click();
}

void TButtonControl::KeyUp(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyUp(key, shift);
  // Tested after the base call, which gets key by reference: a key set to 0 there makes no click.
  if (key == VK_SPACE && Enabled()) {
    user_click_ = true;
    Click();
  }
}

// ---- TButton

TButton::TButton(TComponent* owner) : TButtonControl(owner) {}

void TButton::Click() {
  // Set ahead of the inherited Click, so an OnClick handler can still replace the form's result.
  if (TCustomForm* form = GetParentForm(this); form && modal_result_ != mrNone) form->SetModalResult(modal_result_);
  TButtonControl::Click();
}

void TButton::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_DIALOGKEY: {
      const uint16_t key = TWMKey{m}.CharCode();
      // Enter and Escape arrive here without user_click_ set, so Click goes on to OnClick
      // directly. A button that can't take the focus leaves the key to others.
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
  // Calls TControl's Click by name to fire OnClick without passing through the user_click_ test.
  // Loading a stored state fires nothing.
  if (!ComponentState().Contains(csLoading)) TControl::Click();
}

// With AllowGrayed the cycle is unchecked, grayed, checked, unchecked. Without it, a box that code
// has grayed still goes to checked.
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
  // Unchecking ends here, without OnClick and without touching the siblings, so the calls in the
  // loop below can't recurse further.
  if (!value) return;
  if (TWinControl* parent = Parent()) {
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i)); other && other != this)
        other->SetChecked(false);
  }
  if (!ComponentState().Contains(csLoading)) TControl::Click();
}

// ---- painting

void TButton::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  const bool pressed = ControlState().Contains(csLButtonDown) && MouseCapture();
  control_paint::button_face(c, r, pressed, default_ || Focused());
  c->SetFont(Font());
  // The caption moves one pixel right and down with the pressed face.
  TRect text = pressed ? OffsetRect(r, 1, 1) : r;
  control_paint::text(c, text, Caption(), DT_CENTER | DT_VCENTER | DT_SINGLELINE, Enabled());
  if (Focused()) c->DrawFocusRect(InflateRect(r, -4, -4));
}

void TCheckBox::Paint() {
  TCanvas* c = Canvas();
  const int y = (ClientHeight() - 13) / 2;
  const bool left = alignment_ == taLeftJustify;
  control_paint::check_box(c, left ? ClientWidth() - 13 : 0, y, static_cast<int>(state_), Enabled());
  c->SetFont(Font());
  // The 13-pixel box and a 4-pixel gap make 17. At width 97 with taLeftJustify the box starts at
  // 84 and the text ends at 80.
  TRect text = left ? Rect(0, 0, ClientWidth() - 17, ClientHeight()) : Rect(17, 0, ClientWidth(), ClientHeight());
  control_paint::text(c, text, Caption(), DT_VCENTER | DT_SINGLELINE, Enabled());
}

void TRadioButton::Paint() {
  TCanvas* c = Canvas();
  const int y = (ClientHeight() - 12) / 2;
  const bool left = alignment_ == taLeftJustify;
  control_paint::radio(c, left ? ClientWidth() - 12 : 0, y, checked_, Enabled());
  c->SetFont(Font());
  TRect text = left ? Rect(0, 0, ClientWidth() - 17, ClientHeight()) : Rect(17, 0, ClientWidth(), ClientHeight());
  control_paint::text(c, text, Caption(), DT_VCENTER | DT_SINGLELINE, Enabled());
}
