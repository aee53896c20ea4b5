/*
 * Keeps a form's outer size, client area, visibility, focus and closing in step. Border style and
 * menu decide the frame, caption and menu heights, and the client area is what these leave of the
 * outer size. ShowModal goes through Show and then loops until the close handlers agree, while
 * Close during that loop merely records a result, so the handlers are asked in one place. Window
 * messages arrive in Dispatch, which turns them into events, menu clicks or a deferred Free. Event
 * handlers can free the form, so Show checks that it still exists between steps.
 */
#include "platform/controls/form.h"

#include <algorithm>

#include "platform/classes/held.h"
#include "platform/controls/application.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/menus.h"
#include "platform/controls/screen.h"
#include "platform/controls/window_system.h"
#include "platform/rtl/exception.h"

// The Default values repeat the field initialisers in form.h, so change both together.
ZERVA_PUBLISHED(TCustomForm,
                Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable),
                Property("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons),
                Property("Caption", &TControl::Caption, &TControl::SetCaption),
                Property("ClientHeight", &TControl::ClientHeight, &TControl::SetClientHeight),
                Property("ClientWidth", &TControl::ClientWidth, &TControl::SetClientWidth),
                Property("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal),
                Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false),
                Property("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch),
                Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned),
                Property("HelpContext", &TCustomForm::HelpContext, &TCustomForm::SetHelpContext).Default(0),
                Property("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu),
                Property("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl),
                Property("OnShow", &TCustomForm::OnShow),
                Property("OnHide", &TCustomForm::OnHide),
                Property("OnActivate", &TCustomForm::OnActivate),
                Property("OnDeactivate", &TCustomForm::OnDeactivate),
                Property("OnCreate", &TCustomForm::OnCreate),
                Property("OnDestroy", &TCustomForm::OnDestroy),
                Property("OnClose", &TCustomForm::OnClose),
                Property("OnCloseQuery", &TCustomForm::OnCloseQuery))
ZERVA_PUBLISHED(TForm)
ZERVA_PUBLISHED(TCustomFrame)
ZERVA_PUBLISHED(TFrame)

namespace {

constexpr const char* SVisibleChangeInModal = "Cannot make a visible window modal";
constexpr const char* SModalLoopNeverEnds = "The modal loop of %s did not end: the form refused to close";
// A scripted user gives up on a form that keeps refusing to close.
constexpr int kMaxModalRounds = 64;

}  // namespace

TCustomForm::TCustomForm(TComponent* owner) : TCustomControl(owner) {
  // Lets a plain delete reach BeforeDelete below, where OnDestroy is fired.
  DeleteRunsBeforeDelete();
  SetControlStyle(ControlStyle() << csAcceptsControls);
  SetColor(clBtnFace);
  TWinControl::SetVisible(false);
  SetBounds(0, 0, 320, 240);
}

void TCustomForm::BeforeDestruction() {
  // The handler runs ahead of the inherited step; a form already marked csDestroying gets no
  // event.
  if (!ComponentState().Contains(csDestroying) && OnDestroy) OnDestroy(this);
  TCustomControl::BeforeDestruction();
}

// A form deleted tells OnDestroy as a freed one does. An error of the
// handler cannot keep the form: it goes to the application's handling,
// where there is one.
void TCustomForm::BeforeDelete() noexcept {
  if (ComponentState().Contains(csDestroying) || !OnDestroy) return;
  try {
    OnDestroy(this);
  } catch (...) {
    // The method is noexcept, so an exception escaping HandleException would end the program; the
    // inner catch swallows it.
    try {
      if (Application) Application->HandleException(this);
    } catch (...) {
    }
  }
}

void TCustomForm::Loaded() {
  TCustomControl::Loaded();
  // created_ limits OnCreate to the first Loaded, so a second layout read into the same form does
  // not fire it again.
  if (!created_) {
    created_ = true;
    if (OnCreate) OnCreate(this);
  }
}

// ---- frame

int TCustomForm::FrameWidth() const {
  switch (border_style_) {
    case bsNone: return 0;
    case bsSizeable:
    case bsSizeToolWin: return 4;
    default: return 3;
  }
}

int TCustomForm::CaptionHeight() const {
  switch (border_style_) {
    case bsNone: return 0;
    case bsToolWindow:
    case bsSizeToolWin: return 16;
    default: return 19;
  }
}

// A form placed inside another window shows no menu bar, and neither does a menu without items, so
// both count as 0.
int TCustomForm::MenuHeight() const { return menu_ && !Parent() && menu_->Items()->Count() > 0 ? 19 : 0; }

TRect TCustomForm::ClientRect() const {
  // The frame is taken off on both sides. A new form of 320 by 240 with bsSizeable and no menu has
  // a client area of 312 by 240 - 8 - 19 = 213. Forms smaller than their frame give 0, not a
  // negative size.
  const int f = FrameWidth();
  return Rect(0, 0, std::max(0, Width() - 2 * f),
              std::max(0, Height() - 2 * f - CaptionHeight() - MenuHeight()));
}

TPoint TCustomForm::ClientOrigin() const {
  const TPoint p = TCustomControl::ClientOrigin();
  // Only the left and top frame count here, so with bsSizeable and no menu the client area starts
  // 4 right and 23 down.
  return {p.x + FrameWidth(), p.y + FrameWidth() + CaptionHeight() + MenuHeight()};
}

void TCustomForm::SetMenu(TMainMenu* menu) {
  if (menu == menu_) return;
  // Must be read before menu_ changes, since MenuHeight depends on it. At height 240 with
  // bsSizeable the client height is 213; a menu with items lowers it to 194, so the height set
  // below is 240 - 194 + 213 = 259.
  const int cw = ClientWidth(), ch = ClientHeight();
  menu_ = menu;
  if (menu) menu->FreeNotification(this);
  // Stored forms give the client size: the menu bar adds to the form.
  SetBounds(Left(), Top(), Width() - ClientWidth() + cw, Height() - ClientHeight() + ch);
}

bool TCustomForm::IsShortCut(uint16_t key, TShiftState shift) { return menu_ && menu_->IsShortCut(key, shift); }

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
  if (value == border_style_) return;
  // Stored forms give the client size; keep it across the change.
  const int cw = ClientWidth(), ch = ClientHeight();
  // From here on ClientWidth and ClientHeight answer for the new border, which is why the old
  // values were saved first.
  border_style_ = value;
  SetBounds(Left(), Top(), Width() - ClientWidth() + cw, Height() - ClientHeight() + ch);
  // CreateParams derives the window styles from border_style_, so an existing window has to be
  // rebuilt; one not yet created picks the style up later.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomForm::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // An embedded form keeps the inherited styles; the popup, border and topmost flags are for
  // top-level forms.
  if (Parent()) return;
  params.Style |= WS_POPUP | WS_CLIPCHILDREN;
  if (border_style_ != bsNone) params.Style |= WS_BORDER;
  if (border_style_ == bsToolWindow || border_style_ == bsSizeToolWin) params.ExStyle |= WS_EX_TOOLWINDOW;
  if (form_style_ == fsStayOnTop) params.ExStyle |= WS_EX_TOPMOST;
  params.ExStyle |= WS_EX_CONTROLPARENT;
}

// ---- showing

void TCustomForm::ApplyPosition() {
  if (Parent()) return;
  TRect area;
  switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
      area = Rect(0, 0, Screen ? Screen->Width() : 1024, Screen ? Screen->Height() : 768);
      break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      TCustomForm* over = nullptr;
      if (position_ == poOwnerFormCenter) over = dynamic_cast<TCustomForm*>(Owner());
      // An owner that is not a form falls back to the main form, and without one, or when that is
      // this form itself, the screen is used.
      if (!over && Application) over = dynamic_cast<TCustomForm*>(Application->MainForm());
      if (over == this) over = nullptr;
      if (over)
        area = over->BoundsRect();
      else
        area = Rect(0, 0, Screen ? Screen->Width() : 1024, Screen ? Screen->Height() : 768);
      break;
    }
    // The remaining positions leave the bounds as they are.
    default:
      return;
  }
  // A 320 by 240 form on a 1024 by 768 area lands at 352, 264. One larger than the area gets a
  // negative offset, so it overhangs equally on both sides.
  SetBounds(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2, Width(), Height());
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::Show() {
  // Its handlers, and those of the controls it focuses, may free it.
  const THeld<TCustomForm> self(this);
  // A form already showing skips placement and OnShow and is just raised, focused and activated.
  if (!Visible()) {
    ApplyPosition();
    if (!self) return;
    TWinControl::SetVisible(true);
    if (!self) return;
    HandleNeeded();
    // OnShow comes after the window exists but before focus_first, so a handler can still choose
    // ActiveControl.
    DoShow();
    if (!self) return;
  }
  if (!Parent()) window_system::raise_window(Handle());
  focus_first();
  if (!self) return;
  // A top-level form becomes the active window (WM_ACTIVATE fires
  // OnActivate); an embedded one has no activation of its own.
  if (!Parent())
    SetActiveWindow(Handle());
  else if (OnActivate)
    OnActivate(this);
}

void TCustomForm::Hide() {
  // Hiding a hidden form does nothing, so OnHide fires once for each time it was shown.
  if (!Visible()) return;
  TWinControl::SetVisible(false);
  // Activation is dropped only if this form holds it; another active window stays active.
  if (HandleAllocated() && GetActiveWindow() == Handle()) SetActiveWindow(nullptr);
  DoHide();
}

void TCustomForm::focus_first() {
  // A remembered control that cannot take the focus now is passed over, not forgotten.
  if (active_control_ && active_control_->CanFocus()) {
    active_control_->SetFocus();
    return;
  }
  SelectFirst();
}

void TCustomForm::SelectFirst() {
  if (TWinControl* first = FindNextControl(nullptr, true, true, false)) first->SetFocus();
}

// The modal loop runs whatever the messages it handles call: the form may go
// meanwhile, and the loop then ends with it.
TModalResult TCustomForm::ShowModal() {
  if (Visible() || modal_) throw EInvalidOperation(SVisibleChangeInModal);
  const TServedFrame served(this);
  modal_ = true;
  modal_result_ = mrNone;
  // Set up before Show, whose handlers may throw, so that modal_ does not stay set on a surviving
  // form.
  const TUndoUnlessGone modal_end(this, [this] { modal_ = false; });
  Show();
  for (int round = 0;; ++round) {
    // Rounds 0 to 63 each run the loop once; after the 64th refusal the form is hidden and the
    // error raised.
    if (round == kMaxModalRounds) {
      Hide();
      throw EInvalidOperation(SModalLoopNeverEnds, {Name()});
    }
    const TModalResult answer = RunModalLoop(this);
    // A result set on the form wins over the hook's answer: after Close the result is mrCancel
    // even if the hook returns mrOk.
    if (modal_result_ == mrNone) modal_result_ = answer;
    if (CloseQuery()) {
      TCloseAction action = caHide;
      DoClose(action);
      // Any action but caNone ends the loop. Even caFree only hides the form here, because the
      // caller owns it.
      if (action != caNone) break;
    }
    // The refused result must be cleared, or it would override the next round's answer.
    modal_result_ = mrNone;
  }
  // Copied before Hide, because an OnHide handler may change ModalResult.
  const TModalResult result = modal_result_;
  Hide();
  return result;
}

bool TCustomForm::CloseQuery() {
  bool can_close = true;
  if (OnCloseQuery) OnCloseQuery(this, can_close);
  return can_close;
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TCustomForm::Close() {
  if (modal_) {
    // The modal loop asks OnCloseQuery and OnClose as it ends.
    modal_result_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  // caNone leaves the form showing.
  if (action == caHide || action == caMinimize) Hide();
  // Close may have been called from a handler of this very form, so freeing waits for a posted
  // message.
  if (action == caFree) Release();
}

void TCustomForm::Release() { PostMessage(Handle(), CM_RELEASE, 0, 0); }

void TCustomForm::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_RELEASE:
      // The object is gone after Free, so nothing may touch a member before returning.
      Free();
      return;
    case WM_CLOSE:
      Close();
      return;
    case WM_ACTIVATE:
      if (m.WParam == WA_INACTIVE) {
        if (OnDeactivate) OnDeactivate(this);
      } else if (OnActivate) {
        OnActivate(this);
      }
      return;
    case CM_CHILDKEY: {
      // Every key pressed in the form passes here first: KeyPreview shows
      // it to the form's OnKeyDown, then menu short cuts take it.
      uint16_t key = LOWORD(m.WParam);
      const TShiftState shift = KeyboardStateToShiftState();
      if (key_preview_ && OnKeyDown) OnKeyDown(this, key, shift);
      // The handler takes the key by reference, and zero means it was used up. A Result of 1
      // reports the key as taken, and the inherited handling is skipped.
      if (key == 0 || IsShortCut(key, shift)) {
        m.Result = 1;
        return;
      }
      TCustomControl::Dispatch(m);
      return;
    }
    case WM_COMMAND:
      // A menu item's command (no control in LParam).
      if (m.LParam == 0 && HIWORD(m.WParam) == 0 && menu_ && menu_->DispatchCommand(LOWORD(m.WParam))) return;
      TCustomControl::Dispatch(m);
      return;
    default:
      TCustomControl::Dispatch(m);
  }
}

// ---- focus

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control == active_control_) return;
  active_control_ = control;
  if (control) control->FreeNotification(this);
  // A hidden or loading form only remembers the control; focus_first gives it the focus when the
  // form is shown.
  if (control && Visible() && HandleAllocated() && !ComponentState().Contains(csLoading) && control->CanFocus())
    control->SetFocus();
}

bool TCustomForm::SetFocusedControl(TWinControl* control) {
  if (!control || !ContainsControl(control)) return false;
  // The form's own window with the focus leaves no control active.
  active_control_ = control == this ? nullptr : control;
  if (active_control_) active_control_->FreeNotification(this);
  return true;
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  // Without these resets both pointers would dangle after the component is freed. The
  // FreeNotification calls in the setters ask for this notice.
  if (operation == opRemove && component == active_control_) active_control_ = nullptr;
  if (operation == opRemove && component == menu_) menu_ = nullptr;
}

// ---- frames

TCustomFrame::TCustomFrame(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle(ControlStyle() << csAcceptsControls);
  SetColor(clBtnFace);
  SetBounds(0, 0, 320, 240);
}

// The walk starts at the control itself, so a form without a parent answers itself. A form
// embedded in another yields the outer one, and a chain ending in anything else yields null.
TCustomForm* GetParentForm(const TControl* control) {
  if (!control) return nullptr;
  const TControl* top = control;
  while (top->Parent()) top = top->Parent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(top));
}
