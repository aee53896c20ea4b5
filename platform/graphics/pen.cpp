/*
 * Keeps a pen's colour, width, style and mode and translates them for the drawing layer. The
 * setters compare before they store, so repeating a value sends no notice. LogPen and Rop2 look
 * the enums up in tables indexed by their values.
 */
#include "platform/graphics/pen.h"

#include <algorithm>
#include <array>

#include "platform/graphics/color_ident.h"

ZERVA_PUBLISHED(TPen,
  Property("Color", &TPen::Color, &TPen::SetColor).Type(TColorTypeInfo()).Default(clBlack),
  Property("Mode", &TPen::Mode, &TPen::SetMode).Default(pmCopy),
  Property("Style", &TPen::Style, &TPen::SetStyle).Default(psSolid),
  Property("Width", &TPen::Width, &TPen::SetWidth).Default(1))

void TPen::Assign(TPersistent* source) {
  // Null or another class goes to the base class.
  auto* other = dynamic_cast<TPen*>(source);
  if (!other) {
    TGraphicsObject::Assign(source);
    return;
  }
  if (other == this) return;
  color_ = other->color_;
  width_ = other->width_;
  style_ = other->style_;
  mode_ = other->mode_;
  Changed();
}

void TPen::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void TPen::SetWidth(int width) {
  // Clamped before the comparison, so SetWidth(0) on a pen of width 1 changes nothing.
  width = std::max(1, width);
  if (width == width_) return;
  width_ = width;
  Changed();
}

void TPen::SetStyle(TPenStyle style) {
  if (style == style_) return;
  style_ = style;
  Changed();
}

void TPen::SetMode(TPenMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  Changed();
}

TLogPen TPen::LogPen() const {
  // Must keep the order of TPenStyle: psClear, value 5, finds PS_NULL.
  static constexpr std::array<DWORD, 7> styles = {PS_SOLID,      PS_DASH, PS_DOT,        PS_DASHDOT,
                                                  PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
  return TLogPen{styles[style_], width_, ColorToRGB(color_) & 0xFFFFFF};
}

int TPen::Rop2() const {
  // Must keep the order of TPenMode: pmCopy, value 4, finds R2_COPYPEN.
  static constexpr std::array<int, 16> rops = {
      R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,        R2_COPYPEN,  R2_NOTCOPYPEN,
      R2_MERGEPENNOT, R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
      R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
  return rops[mode_];
}
