/*
 * Holds font attributes and turns them, on demand, into one cached font object. A setter that sees
 * a real difference stores the value and calls Changed, which drops the cached object before
 * passing the notification on. Handle then builds a new object from LogFont the next time it is
 * called.
 */
#include "platform/graphics/font.h"

#include <cstdlib>

#include "platform/graphics/color_ident.h"
#include "platform/graphics/font_charset.h"

// Size is computed from Height, so it is marked as not stored and Height alone carries the value.
ZERVA_PUBLISHED(TFont,
  Property("Charset", &TFont::Charset, &TFont::SetCharset).Type(TFontCharsetTypeInfo()),
  Property("Color", &TFont::Color, &TFont::SetColor).Type(TColorTypeInfo()),
  Property("Height", &TFont::Height, &TFont::SetHeight),
  Property("Name", &TFont::Name, &TFont::SetName),
  Property("Pitch", &TFont::Pitch, &TFont::SetPitch).Default(fpDefault),
  Property("Size", &TFont::Size, &TFont::SetSize).Stored(false),
  Property("Style", &TFont::Style, &TFont::SetStyle))

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t p = static_cast<int64_t>(a) * b;
  // Half the divisor is added to the magnitudes, and the sign is restored afterwards: 8 * 96 / 72
  // gives (768 + 36) / 72 = 11.
  int64_t q = (std::llabs(p) + std::llabs(c) / 2) / std::llabs(c);
  return static_cast<int>(((p < 0) != (c < 0)) ? -q : q);
}

TFont::~TFont() {
  if (handle_) DeleteObject(handle_);
}

void TFont::Changed() {
  if (handle_) DeleteObject(handle_);
  // Comes after the delete, so code that calls Handle during the notification gets a font built
  // from the new values.
  handle_ = nullptr;
  TGraphicsObject::Changed();
}

void TFont::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TFont*>(source);
  if (!other) {
    TGraphicsObject::Assign(source);
    return;
  }
  if (other == this) return;
  name_ = other->name_;
  // A height of -11 at 96 dpi becomes -14 at 120 dpi (-13.75 rounded). Fields are written directly
  // because the setters would notify once per attribute.
  height_ = other->pixels_per_inch_ == pixels_per_inch_
                ? other->height_
                : MulDiv(other->height_, pixels_per_inch_, other->pixels_per_inch_);
  style_ = other->style_;
  color_ = other->color_;
  charset_ = other->charset_;
  pitch_ = other->pitch_;
  Changed();
}

void TFont::SetName(const AnsiString& name) {
  // An empty name is ignored and the previous one stays.
  if (name.empty() || name == name_) return;
  name_ = name;
  Changed();
}

void TFont::SetHeight(int height) {
  if (height == height_) return;
  height_ = height;
  Changed();
}

void TFont::SetStyle(TFontStyles style) {
  if (style == style_) return;
  style_ = style;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void TFont::SetCharset(TFontCharset charset) {
  if (charset == charset_) return;
  charset_ = charset;
  Changed();
}

void TFont::SetPitch(TFontPitch pitch) {
  if (pitch == pitch_) return;
  pitch_ = pitch;
  Changed();
}

LOGFONT TFont::LogFont() const {
  LOGFONT lf;
  lf.lfHeight = height_;
  lf.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = style_.Contains(fsItalic);
  lf.lfUnderline = style_.Contains(fsUnderline);
  lf.lfStrikeOut = style_.Contains(fsStrikeOut);
  lf.lfCharSet = charset_;
  lf.lfPitchAndFamily = pitch_ == fpFixed      ? FIXED_PITCH
                        : pitch_ == fpVariable ? VARIABLE_PITCH
                                               : DEFAULT_PITCH;
  lf.lfFaceName = name_;
  return lf;
}

HFONT TFont::Handle() {
  if (!handle_) {
    LOGFONT lf = LogFont();
    handle_ = CreateFontIndirect(&lf);
  }
  return handle_;
}
