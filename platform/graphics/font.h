// TFont: the font a canvas writes text with.
//
// Height and Size are two views of one value: Height = -MulDiv(Size,
// PixelsPerInch, 72), so size 8 at 96 dpi is Height -11. Name is kept as
// given (stored forms compare it); which face draws it is the font
// engine's business (font_engine.h). Colour is the text colour.
#pragma once

#include "platform/classes/type_info.h"
#include "platform/graphics/color.h"
#include "platform/graphics/gdi_object.h"
#include "platform/graphics/graphics_object.h"
#include "platform/rtl/set.h"

ZERVA_ENUM(TFontStyle, uint8_t, fsBold, fsItalic, fsUnderline, fsStrikeOut);
using TFontStyles = Set<TFontStyle, fsBold, fsStrikeOut>;
ZERVA_ENUM(TFontPitch, uint8_t, fpDefault, fpVariable, fpFixed);
using TFontCharset = uint8_t;

// a * b / c rounded half away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

class TFont : public TGraphicsObject {
  ZERVA_CLASS(TFont, TGraphicsObject)

  TFont() = default;

  // From another font: every attribute, with Height rescaled to this font's
  // PixelsPerInch so that Size is kept; one change notification.
  void Assign(TPersistent* source) override;

  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& name);
  int Height() const { return height_; }
  void SetHeight(int height);
  int Size() const { return -MulDiv(height_, 72, pixels_per_inch_); }
  void SetSize(int size) { SetHeight(-MulDiv(size, pixels_per_inch_, 72)); }
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFontCharset Charset() const { return charset_; }
  virtual void SetCharset(TFontCharset charset);
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch pitch);
  int PixelsPerInch() const { return pixels_per_inch_; }
  // Keeps Height (the platform's behaviour); Size follows.
  void SetPixelsPerInch(int ppi) { pixels_per_inch_ = ppi > 0 ? ppi : 96; }

  // The description a device context draws with.
  LOGFONT LogFont() const;
  // A font object for the drawing calls, owned by this font (valid until the
  // next change or the font's end).
  HFONT Handle();

  ~TFont() override;

 protected:
  void Changed() override;

 private:
  AnsiString name_ = "MS Sans Serif";
  int height_ = -11;
  TFontStyles style_;
  TColor color_ = clWindowText;
  TFontCharset charset_ = DEFAULT_CHARSET;
  TFontPitch pitch_ = fpDefault;
  int pixels_per_inch_ = 96;
  HFONT handle_ = nullptr;
};
