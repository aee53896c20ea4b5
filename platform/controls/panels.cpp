#include "platform/controls/panels.h"

#include "platform/controls/control_paint.h"
#include "platform/graphics/gdi.h"

ZERVA_PUBLISHED(TCustomPanel)
ZERVA_PUBLISHED(TPanel,
                Property("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment).Default(taCenter),
                Property("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner).Default(bvNone),
                Property("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter).Default(bvRaised),
                Property("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).Default(1),
                Property("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth).Default(0),
                Property("BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle).Default(bsNone),
                Property("Caption", &TControl::Caption, &TControl::SetCaption))
ZERVA_PUBLISHED(TGroupBox, Property("Caption", &TControl::Caption, &TControl::SetCaption))
ZERVA_PUBLISHED(TBevel,
                Property("Shape", &TBevel::Shape, &TBevel::SetShape).Default(bsBox),
                Property("Style", &TBevel::Style, &TBevel::SetStyle).Default(bsLowered))
ZERVA_PUBLISHED(TImage,
                Property("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize).Default(false),
                Property("Center", &TImage::Center, &TImage::SetCenter).Default(false),
                Property("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false),
                Property("Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(false))

// ---- TCustomPanel

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle(ControlStyle() << csAcceptsControls << csOpaque);
  SetColor(clBtnFace);
  SetBounds(0, 0, 185, 41);
}

void TCustomPanel::changed() {
  Realign();
  Invalidate();
}
void TCustomPanel::SetAlignment(TAlignment value) {
  alignment_ = value;
  Invalidate();
}
void TCustomPanel::SetBevelInner(TBevelCut value) {
  bevel_inner_ = value;
  changed();
}
void TCustomPanel::SetBevelOuter(TBevelCut value) {
  bevel_outer_ = value;
  changed();
}
void TCustomPanel::SetBevelWidth(int value) {
  bevel_width_ = std::max(1, value);
  changed();
}
void TCustomPanel::SetBorderWidth(int value) {
  border_width_ = std::max(0, value);
  changed();
}
void TCustomPanel::SetBorderStyle(TBorderStyle value) {
  border_style_ = value == bsSingle ? bsSingle : bsNone;
  changed();
}

int TCustomPanel::edge_width() const {
  int w = border_width_ + (border_style_ == bsSingle ? 1 : 0);
  if (bevel_outer_ != bvNone) w += bevel_width_;
  if (bevel_inner_ != bvNone) w += bevel_width_;
  return w;
}

void TCustomPanel::AdjustClientRect(TRect& rect) {
  const int w = edge_width();
  rect = InflateRect(rect, -w, -w);
}

namespace {

void bevel(TCanvas* c, TRect& r, TBevelCut cut, int width) {
  if (cut == bvNone) return;
  const TColor top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
  const TColor bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
  for (int i = 0; i < width; ++i) {
    if (cut != bvSpace) {
      c->Pen()->SetColor(top);
      c->MoveTo(r.Left, r.Bottom - 1);
      c->LineTo(r.Left, r.Top);
      c->LineTo(r.Right - 1, r.Top);
      c->Pen()->SetColor(bottom);
      c->LineTo(r.Right - 1, r.Bottom - 1);
      c->LineTo(r.Left - 1, r.Bottom - 1);
    }
    r = InflateRect(r, -1, -1);
  }
}

}  // namespace

void TCustomPanel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(r);
  if (border_style_ == bsSingle) {
    c->Brush()->SetColor(clWindowFrame);
    c->FrameRect(r);
    r = InflateRect(r, -1, -1);
  }
  bevel(c, r, bevel_outer_, bevel_width_);
  r = InflateRect(r, -border_width_, -border_width_);
  bevel(c, r, bevel_inner_, bevel_width_);
  c->SetFont(Font());
  UINT flags = DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS;
  if (alignment_ == taCenter) flags |= DT_CENTER;
  if (alignment_ == taRightJustify) flags |= DT_RIGHT;
  control_paint::text(c, InflateRect(r, -2, 0), Caption(), flags, Enabled());
}

// ---- TGroupBox

TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle(ControlStyle() << csAcceptsControls);
  SetBounds(0, 0, 185, 105);
}

void TGroupBox::AdjustClientRect(TRect& rect) {
  const int h = control_paint::measure(Font(), "0").cy;
  rect = Rect(rect.Left + 2, rect.Top + h + 2, rect.Right - 2, rect.Bottom - 2);
}

void TGroupBox::Paint() {
  TCanvas* c = Canvas();
  c->SetFont(Font());
  const TSize text = c->TextExtent(Caption().empty() ? AnsiString("0") : Caption());
  control_paint::etched_frame(c, Rect(0, text.cy / 2, ClientWidth(), ClientHeight()));
  if (Caption().empty()) return;
  TRect title = Bounds(8, 0, text.cx + 4, text.cy);
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(title);
  control_paint::text(c, InflateRect(title, -2, 0), Caption(), DT_SINGLELINE, Enabled());
}

// ---- TBevel

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 50, 50); }

void TBevel::SetShape(TBevelShape value) {
  shape_ = value;
  Invalidate();
}
void TBevel::SetStyle(TBevelStyle value) {
  style_ = value;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas* c = Canvas();
  const TColor first = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
  const TColor second = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
  const int w = ClientWidth(), h = ClientHeight();
  auto line = [c](TColor color, int x1, int y1, int x2, int y2) {
    c->Pen()->SetColor(color);
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
  };
  switch (shape_) {
    case bsBox:
      line(first, 0, h - 1, 0, 0);
      line(first, 0, 0, w - 1, 0);
      line(second, w - 1, 0, w - 1, h - 1);
      line(second, w - 1, h - 1, -1, h - 1);
      break;
    case bsFrame:
      c->Brush()->SetStyle(bsClear);
      c->Pen()->SetColor(first);
      c->Rectangle(0, 0, w - 1, h - 1);
      c->Pen()->SetColor(second);
      c->Rectangle(1, 1, w, h);
      break;
    case bsTopLine:
      line(first, 0, 0, w, 0);
      line(second, 0, 1, w, 1);
      break;
    case bsBottomLine:
      line(first, 0, h - 2, w, h - 2);
      line(second, 0, h - 1, w, h - 1);
      break;
    case bsLeftLine:
      line(first, 0, 0, 0, h);
      line(second, 1, 0, 1, h);
      break;
    case bsRightLine:
      line(first, w - 2, 0, w - 2, h);
      line(second, w - 1, 0, w - 1, h);
      break;
    case bsSpacer:
      break;
  }
}

// ---- TImage

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(new TBitmap) {
  SetBounds(0, 0, 105, 105);
}

TImage::~TImage() = default;

void TImage::SetPicture(TGraphic* picture) {
  if (picture)
    picture_->Assign(picture);
  else
    picture_->SetSize(0, 0);
  PictureChanged();
}

void TImage::PictureChanged() {
  if (auto_size_ && !picture_->Empty()) SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
  Invalidate();
}

void TImage::SetStretch(bool value) {
  stretch_ = value;
  Invalidate();
}
void TImage::SetCenter(bool value) {
  center_ = value;
  Invalidate();
}
void TImage::SetAutoSize(bool value) {
  auto_size_ = value;
  PictureChanged();
}
void TImage::SetTransparent(bool value) {
  transparent_ = value;
  picture_->SetTransparent(value);
  Invalidate();
}

void TImage::Paint() {
  if (picture_->Empty()) return;
  TCanvas* c = Canvas();
  if (stretch_) {
    c->StretchDraw(ClientRect(), picture_.get());
    return;
  }
  int x = 0, y = 0;
  if (center_) {
    x = (ClientWidth() - picture_->Width()) / 2;
    y = (ClientHeight() - picture_->Height()) / 2;
  }
  c->Draw(x, y, picture_.get());
}
