/*
 * Draws a caption and, with AutoSize on, keeps the label's bounds fitted to it. Text, font and
 * word-wrap changes and the end of loading lead to AdjustBounds(), which measures the caption and
 * calls SetBounds(); Paint() then places the text by alignment and layout. The csOpaque style
 * follows the Transparent setting, so it agrees with whether Paint() fills the background.
 */
#include "platform/controls/label.h"

#include "platform/classes/held.h"
#include "platform/controls/control_paint.h"
#include "platform/graphics/gdi.h"

ZERVA_PUBLISHED(TLabel,
                Property("Caption", &TControl::Caption, &TControl::SetCaption),
                Property("Alignment", &TLabel::Alignment, &TLabel::SetAlignment).Default(taLeftJustify),
                Property("AutoSize", &TControl::AutoSize, &TControl::SetAutoSize).Default(true),
                Property("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl),
                Property("Layout", &TLabel::Layout, &TLabel::SetLayout).Default(tlTop),
                Property("ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar).Default(true),
                Property("Transparent", &TLabel::Transparent, &TLabel::SetTransparent).Default(false),
                Property("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap).Default(false))

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
  SetControlStyle(ControlStyle() << csOpaque);
  SetBounds(0, 0, 65, 17);
  SetAutoSize(true);
}

void TLabel::SetAlignment(TAlignment value) {
  alignment_ = value;
  Invalidate();
}
void TLabel::SetLayout(TTextLayout value) {
  layout_ = value;
  Invalidate();
}
void TLabel::SetWordWrap(bool value) {
  word_wrap_ = value;
  AdjustBounds();
}
void TLabel::SetTransparent(bool value) {
  transparent_ = value;
  SetControlStyle(value ? ControlStyle() >> csOpaque : ControlStyle() << csOpaque);
  Invalidate();
}

void TLabel::SetFocusControl(TWinControl* value) {
  focus_control_ = value;
  // Asks the control to report its destruction, upon which Notification() clears the pointer;
  // without this focus_control_ would dangle.
  if (value) value->FreeNotification(this);
}

void TLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == opRemove && component == focus_control_) focus_control_ = nullptr;
}

void TLabel::Loaded() {
  TGraphicControl::Loaded();
  // AdjustBounds() does nothing while csLoading is set, so the label is fitted here once its
  // properties are in.
  AdjustBounds();
}

UINT TLabel::text_flags() const {
  UINT flags = word_wrap_ ? DT_WORDBREAK : DT_SINGLELINE;
  if (!show_accel_char_) flags |= DT_NOPREFIX;
  if (alignment_ == taCenter) flags |= DT_CENTER;
  if (alignment_ == taRightJustify) flags |= DT_RIGHT;
  return flags;
}

void TLabel::AdjustBounds() {
  if (!AutoSize() || ComponentState().Contains(csLoading)) return;
  TSize size = control_paint::measure(Font(), Caption());
  if (word_wrap_) {
    // Estimates the line count by rounding the one-line width up to whole label widths: text 150
    // wide in a label 65 wide gives (150 + 64) / 65 = 3 lines. The width stays and only the height
    // changes.
    const int lines = size.cx > 0 && Width() > 0 ? static_cast<int>((size.cx + Width() - 1) / Width()) : 1;
    SetBounds(Left(), Top(), Width(), std::max(1, lines) * size.cy);
    return;
  }
  int left = Left();
  // Keeps the right edge in place: at Left 10 and Width 65, text 40 wide moves Left to 35, and the
  // edge stays at 75. Centering moves by half the difference.
  if (alignment_ == taRightJustify) left += Width() - size.cx;
  if (alignment_ == taCenter) left += (Width() - size.cx) / 2;
  SetBounds(left, Top(), size.cx, size.cy);
}

void TLabel::Dispatch(TMessage& m) {
  TGraphicControl::Dispatch(m);
  if (m.Msg == CM_TEXTCHANGED || m.Msg == CM_FONTCHANGED) {
    // What hears of the new size may free the label.
    const THeld<TLabel> self(this);
    AdjustBounds();
    if (self) Invalidate();
  }
}

void TLabel::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  if (!transparent_) {
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  c->SetFont(Font());
  TRect text = r;
  if (layout_ != tlTop) {
    const int h = control_paint::line_height(c);
    text.Top = layout_ == tlCenter ? (r.Height() - h) / 2 : r.Height() - h;
  }
  control_paint::text(c, text, Caption(), text_flags(), Enabled());
}
