/*
 * Turns clicks, hovering and drags on flat buttons into calls on the objects they serve. Click
 * goes through the virtual DoClick, which the open button redirects to its bar, while drags on a
 * bar button are passed to the bar with the button as sender. A bar button finds its bar by
 * casting Owner, so it must be owned by a TFilterBar.
 */
#include "components/grid/filter/filter_buttons.h"

#include "components/foundation/symbol_bitmap.h"
#include "components/grid/filter/filter_bar.h"
#include "components/grid/filter/filter_draw.h"
#include "platform/controls/drag_manager.h"
#include "platform/controls/window_system.h"
#include "platform/graphics/gdi.h"

ZERVA_PUBLISHED(TZervaSpeedBtn)
ZERVA_PUBLISHED(TFilterBarButton)
ZERVA_PUBLISHED(TOpenFilterButton)
ZERVA_PUBLISHED(TFilterListButton)

void TZervaSpeedBtn::Click() {
  if (Visible() && Enabled()) DoClick();
}

void TZervaSpeedBtn::Dispatch(TMessage& Message) {
  if (Message.Msg == Zervautils::CM_ZCHECKHOVER) {
    CheckHover();
    return;
  }
  TSpeedButton::Dispatch(Message);
}

void TZervaSpeedBtn::CheckHover() {
  // The flag stops a second check from starting while CM_MOUSELEAVE is being handled.
  if (in_hover_check_ || !Flat()) return;
  if (!Enabled() || !MouseInControl()) return;
  in_hover_check_ = true;
  TPoint p;
  GetCursorPos(&p);
  // If another control lies under the cursor, the button is sent the leave message it missed.
  if (FindDragTarget(p, true) != this) Perform(CM_MOUSELEAVE, 0, 0);
  in_hover_check_ = false;
}

void TZervaSpeedBtn::DrawFrame(const TRect& r) {
  const bool pressed = State() == bsDown || Down();
  // A pressed button gets its frame wherever the mouse is; a disabled one gets no hover frame.
  if (!pressed && !(MouseInControl() && State() != bsDisabled)) return;
  TColor c1 = clBtnHighlight;
  TColor c2 = clBlack;
  if (pressed) std::swap(c1, c2);
  draw_frame(Canvas(), r, c1, 0, c2);
}

TFilterBarButton::TFilterBarButton(TFilterBar* owner) : TZervaSpeedBtn(owner) {
  SetParentFont(false);
  Font()->SetName("Marlett");
  Font()->SetSize(10);
  SetFlat(true);
  SetCursor(crHandPoint);
  SetVisible(false);
  SetParent(owner->Parent());
}

TFilterBar* TFilterBarButton::bar() const {
  return static_cast<TFilterBar*>(Owner());
}

void TFilterBarButton::SetBounds(int left, int top, int width, int height) {
  TZervaSpeedBtn::SetBounds(left, top, width, height);
  // The symbol is drawn as text, so the font follows the button's size: a height of 16 gives a
  // font height of 14.
  Font()->SetHeight(Height() - 2);
}

void TFilterBarButton::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
  bar()->BtnDragOver(this, source, x, y, state, accept);
}

void TFilterBarButton::DragDrop(TObject* source, int x, int y) {
  bar()->BtnDragDrop(this, source, x, y);
}

TColor TFilterBarButton::GetButtonColor() const {
  TColor color = clBtnFace;
  bar()->get_current_props(color, nullptr);
  return color;
}

void TFilterBarButton::Paint() {
  TCanvas* c = Canvas();
  // The font and background mode set for the glyph are undone by RestoreDC before the frame is
  // drawn.
  const int saved = SaveDC(c->Handle());
  c->SetFont(Font());
  c->Font()->SetColor(bar()->Font()->Color());
  c->Brush()->SetStyle(bsClear);
  TRect r = InflateRect(ClientRect(), -1, -1);
  if (State() == bsDown) r = OffsetRect(r, 1, 1);
  DrawGlyph(r);
  RestoreDC(c->Handle(), saved);
  DrawFrame(InflateRect(ClientRect(), -1, -1));
}

void TOpenFilterButton::DoClick() {
  bar()->show_filter_window();
}

void TOpenFilterButton::DrawGlyph(TRect r) {
  // In the Marlett font set by the base constructor, this character is a downward arrow.
  draw_text(Canvas(), "6", 1, FDT_CENTER, r);
}

TFilterListButton::TFilterListButton(TWinControl* panel, int index, const TNotifyEvent& on_click)
    : TZervaSpeedBtn(panel), index_(index) {
  OnClick = on_click;
  SetParent(panel);
  SetControlStyle(ControlStyle() << csCaptureMouse);
  // The size matters beyond this point: the mask bar's layout moves the button but keeps its width
  // and height.
  SetBounds(0, 0, 16, 16);
  SetFlat(true);
}

void TFilterListButton::Paint() {
  Canvas()->Brush()->SetStyle(bsClear);
  TRect r = ClientRect();
  r.Right -= 1;
  r.Bottom -= 1;
  DrawFrame(r);
}
