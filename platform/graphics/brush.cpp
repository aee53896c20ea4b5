/*
 * Describes how areas are filled and builds the drawing object for it lazily. Setters that alter
 * something call Changed(), which throws away the cached handle, and the next Handle() call makes
 * a new one from LogBrush(). A description taken by SetHandle() outranks the bitmap, which
 * outranks the style, until a setter drops it.
 */
#include "platform/graphics/brush.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/color_ident.h"

ZERVA_PUBLISHED(TBrush,
  Property("Color", &TBrush::Color, &TBrush::SetColor).Type(TColorTypeInfo()).Default(clWhite),
  Property("Style", &TBrush::Style, &TBrush::SetStyle).Default(bsSolid))

TBrush::~TBrush() {
  if (handle_) DeleteObject(handle_);
}

void TBrush::Changed() {
  if (handle_) DeleteObject(handle_);
  handle_ = nullptr;
  TGraphicsObject::Changed();
}

HBRUSH TBrush::Handle() {
  if (!handle_) handle_ = CreateBrushOf(LogBrush());
  return handle_;
}

void TBrush::SetHandle(HBRUSH brush) {
  const TLogBrush* b = GdiBrush(brush);
  // The description is copied before Changed() runs, so passing this brush's own handle works
  // although Changed() deletes it.
  given_ = b ? std::optional<TLogBrush>(*b) : std::nullopt;
  Changed();
}

void TBrush::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TBrush*>(source);
  if (!other) {
    TGraphicsObject::Assign(source);
    return;
  }
  if (other == this) return;
  color_ = other->color_;
  style_ = other->style_;
  bitmap_ = other->bitmap_;
  given_ = other->given_;
  Changed();
}

void TBrush::SetColor(TColor color) {
  // The same colour still counts as a change when the brush is clear or painting a given object,
  // as both states must end.
  if (color == color_ && style_ != bsClear && !given_) return;
  given_.reset();
  color_ = color;
  if (style_ == bsClear) style_ = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle style) {
  if (style == style_ && !given_) return;
  given_.reset();
  style_ = style;
  Changed();
}

void TBrush::SetBitmap(TBitmap* bitmap) {
  if (bitmap == bitmap_ && !given_) return;
  given_.reset();
  bitmap_ = bitmap;
  Changed();
}

TLogBrush TBrush::LogBrush() const {
  if (given_) return *given_;
  TLogBrush b;
  b.Color = ColorToRGB(color_) & 0xFFFFFF;
  if (bitmap_ && !bitmap_->Empty()) {
    b.Style = BS_PATTERN;
    b.Pattern = bitmap_->Pixels();
    return b;
  }
  switch (style_) {
    case bsSolid:
      b.Style = BS_SOLID;
      break;
    case bsClear:
      b.Style = BS_NULL;
      break;
    default:
      b.Style = BS_HATCHED;
      // Relies on the hatch styles being declared in HS_ order: bsVertical is one after
      // bsHorizontal, so it gives HS_HORIZONTAL + 1.
      b.Hatch = static_cast<int>(style_) - static_cast<int>(bsHorizontal) + HS_HORIZONTAL;
      break;
  }
  return b;
}
