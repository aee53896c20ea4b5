/*
 * Draws and runs two picture buttons: a windowed one whose kind presets its caption and modal
 * result, and a windowless one that can stay down as part of a group. Both paint their own face
 * and pass the inside to DrawButtonGlyph, which lays out picture and caption. The speed button
 * reduces its down, pressed and enabled conditions to one state_ in update_state, and Paint reads
 * that, so code that changes one of them has to call update_state. Groups have no object of their
 * own: members are found by searching the parent's controls for the same group index.
 */
#include "platform/controls/bit_btn.h"

#include "platform/controls/control_paint.h"
#include "platform/controls/form.h"
#include "platform/graphics/gdi.h"

// A value equal to its declared default is left out of a form stream, so each default here has to
// match what a new object starts with.
ZERVA_PUBLISHED(TBitBtn,
                Property("Kind", &TBitBtn::Kind, &TBitBtn::SetKind).Default(bkCustom),
                Property("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout).Default(blGlyphLeft),
                Property("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs).Default(1))
ZERVA_PUBLISHED(TSpeedButton,
                Property("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(false),
                Property("Caption", &TControl::Caption, &TControl::SetCaption),
                Property("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(false),
                Property("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(false),
                Property("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0),
                Property("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout).Default(blGlyphLeft),
                Property("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1))

void DrawButtonGlyph(TCanvas* c, const TRect& r, TBitmap* glyph, int num_glyphs, TButtonLayout layout,
                     const AnsiString& caption, TFont* font, bool enabled) {
  // The font is set before the text is measured, as the extent depends on it.
  c->SetFont(font);
  const TSize text = caption.empty() ? TSize{0, 0} : c->TextExtent(caption);
  // The frames stand side by side: a 32-pixel-wide bitmap with two frames gives 16. A missing or
  // empty glyph gives 0, which also turns off the spacing and the drawing below.
  const int gw = glyph && !glyph->Empty() ? glyph->Width() / std::max(1, num_glyphs) : 0;
  const int gh = gw ? glyph->Height() : 0;
  const bool across = layout == blGlyphLeft || layout == blGlyphRight;
  const int spacing = gw && text.cx ? 4 : 0;
  const int total = across ? gw + spacing + text.cx : gh + spacing + text.cy;
  // Centres picture, gap and text as one block: a 75-wide area with a 16-wide glyph and 30-wide
  // text has a total of 50, so the block starts at 12 and the text at 32.
  const int start = across ? r.Left + (r.Width() - total) / 2 : r.Top + (r.Height() - total) / 2;
  TPoint g, t;
  switch (layout) {
    case blGlyphLeft:
      g = {start, r.Top + (r.Height() - gh) / 2};
      t = {start + gw + spacing, r.Top + (r.Height() - text.cy) / 2};
      break;
    case blGlyphRight:
      t = {start, r.Top + (r.Height() - text.cy) / 2};
      g = {start + text.cx + spacing, r.Top + (r.Height() - gh) / 2};
      break;
    case blGlyphTop:
      g = {r.Left + (r.Width() - gw) / 2, start};
      t = {r.Left + (r.Width() - text.cx) / 2, start + gh + spacing};
      break;
    case blGlyphBottom:
      t = {r.Left + (r.Width() - text.cx) / 2, start};
      g = {r.Left + (r.Width() - gw) / 2, start + text.cy + spacing};
      break;
  }
  if (gw) {
    // Frame 1 of a multi-frame glyph is its disabled picture.
    const int frame = !enabled && num_glyphs > 1 ? 1 : 0;
    // The frame is copied out first, so it can be drawn with transparency on its own. The colour
    // comes from the whole glyph, so it is the same for either frame.
    TBitmap part;
    part.SetSize(gw, gh);
    part.Canvas()->CopyRect(Rect(0, 0, gw, gh), glyph->Canvas(), Bounds(frame * gw, 0, gw, gh));
    part.SetTransparent(true);
    part.SetTransparentColor(glyph->TransparentColor());
    c->Draw(g.x, g.y, &part);
  }
  if (text.cx)
    control_paint::text(c, Bounds(t.x, t.y, text.cx + 2, text.cy), caption, DT_SINGLELINE | DT_NOCLIP, enabled);
}

// ---- TBitBtn

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), glyph_(new TBitmap) {}

TBitBtn::~TBitBtn() = default;

// Null empties the bitmap instead of dropping it, so glyph_ remains an object.
void TBitBtn::SetGlyph(TBitmap* value) {
  if (value)
    glyph_->Assign(value);
  else
    glyph_->SetSize(0, 0);
  Invalidate();
}

void TBitBtn::SetKind(TBitBtnKind value) {
  kind_ = value;
  // While loading, a caption that is already there wins over the kind's presets, and just the kind
  // is recorded.
  if (ComponentState().Contains(csLoading) && !Caption().empty()) return;
  struct TKind {
    const char* caption;
    TModalResult result;
  };
  // Indexed by the kind's value, so the rows must stay in the order of TBitBtnKind.
  static const TKind kinds[] = {{"", mrNone},        {"OK", mrOk},       {"Cancel", mrCancel}, {"&Help", mrNone},
                                {"&Yes", mrYes},     {"&No", mrNo},      {"&Close", mrNone},   {"Abort", mrAbort},
                                {"&Retry", mrRetry}, {"&Ignore", mrIgnore}, {"&All", mrAll}};
  // A custom button keeps the caption, modal result and flags it has.
  if (value == bkCustom) return;
  SetCaption(kinds[value].caption);
  SetModalResult(kinds[value].result);
  // Both flags are set either way, so a change from bkOK to bkRetry also clears Default.
  SetDefault(value == bkOK || value == bkYes);
  SetCancel(value == bkCancel || value == bkNo);
}

void TBitBtn::Click() {
  // The form is asked to close before the ordinary click runs; without a parent form just the
  // click happens.
  if (kind_ == bkClose) {
    if (TCustomForm* form = GetParentForm(this)) form->Close();
  }
  TButton::Click();
}

void TBitBtn::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  const bool pressed = ControlState().Contains(csLButtonDown) && MouseCapture();
  control_paint::button_face(c, r, pressed, Default() || Focused());
  TRect inner = InflateRect(r, -4, -4);
  if (pressed) inner = OffsetRect(inner, 1, 1);
  DrawButtonGlyph(c, inner, glyph_.get(), num_glyphs_, layout_, Caption(), Font(), Enabled());
  if (Focused()) c->DrawFocusRect(InflateRect(r, -4, -4));
}

// ---- TSpeedButton

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), glyph_(new TBitmap) {
  // Capturing the mouse brings the release here even outside the button, and MouseUp needs it to
  // clear pressing_.
  SetControlStyle(ControlStyle() << csCaptureMouse << csOpaque >> csDoubleClicks);
  SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetGlyph(TBitmap* value) {
  if (value)
    glyph_->Assign(value);
  else
    glyph_->SetSize(0, 0);
  Invalidate();
}

void TSpeedButton::SetFlat(bool value) {
  flat_ = value;
  Invalidate();
}

// Later tests override earlier ones: disabled beats pressed, and pressed beats down. A repaint is
// asked for just when the result changes.
void TSpeedButton::update_state() {
  TButtonState s = down_ ? bsExclusive : bsUp;
  if (pressing_) s = bsDown;
  if (!Enabled()) s = bsDisabled;
  if (s != state_) {
    state_ = s;
    Invalidate();
  }
}

void TSpeedButton::SetDown(bool value) {
  // A button outside a group cannot stay down.
  if (group_index_ == 0) value = false;
  if (value == down_) return;
  if (!value && !allow_all_up_) {
    // The last button of a group stays down unless all may be up.
    bool other_down = false;
    if (TWinControl* p = Parent())
      for (int i = 0; i < p->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TSpeedButton*>(p->Controls(i)); b && b != this && b->group_index_ == group_index_)
          other_down |= b->down_;
    if (!other_down) return;
  }
  down_ = value;
  if (value) {
    if (TWinControl* p = Parent())
      for (int i = 0; i < p->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TSpeedButton*>(p->Controls(i)); b && b != this && b->group_index_ == group_index_) {
          // The siblings' field is set directly, which bypasses the rule above that can refuse a
          // release.
          b->down_ = false;
          b->update_state();
        }
  }
  update_state();
  Invalidate();
}

// The toggle comes before the inherited click, so code run from it reads the new Down. A click on
// a button that is already down changes nothing unless all may be up.
void TSpeedButton::Click() {
  if (group_index_ != 0) {
    if (!down_)
      SetDown(true);
    else if (allow_all_up_)
      SetDown(false);
  }
  TGraphicControl::Click();
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && Enabled()) {
    pressing_ = true;
    update_state();
  }
  TGraphicControl::MouseDown(button, shift, x, y);
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Enabled is not asked here, so a button disabled while held still loses its pressed state.
  if (button == mbLeft) {
    pressing_ = false;
    update_state();
  }
  TGraphicControl::MouseUp(button, shift, x, y);
}

void TSpeedButton::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_MOUSEENTER:
      // Recorded for a non-flat button too, so the value is right if Flat is turned on under the
      // mouse. Only the flat look depends on it, hence the conditional repaint.
      mouse_in_control_ = true;
      if (flat_) Invalidate();
      break;
    case CM_MOUSELEAVE:
      mouse_in_control_ = false;
      if (flat_) Invalidate();
      break;
    case CM_ENABLEDCHANGED: update_state(); break;
    default: break;
  }
  TGraphicControl::Dispatch(m);
}

void TSpeedButton::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  const bool sunk = state_ == bsDown || state_ == bsExclusive;
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(state_ == bsExclusive && !pressing_ ? cl3DLight : clBtnFace);
  c->FillRect(r);
  TRect edge = r;
  // A flat button shows its edge just while the mouse is over it or it is sunk.
  if (!flat_ || mouse_in_control_ || sunk)
    DrawEdge(c->Handle(), &edge, sunk ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  TRect inner = InflateRect(r, -2, -2);
  // Moves the contents one pixel with the sunken face.
  if (sunk) inner = OffsetRect(inner, 1, 1);
  DrawButtonGlyph(c, inner, glyph_.get(), num_glyphs_, layout_, Caption(), Font(), Enabled());
}
