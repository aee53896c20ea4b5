// THSLColor: a colour as hue, saturation and lightness on the 0..240 scale
// of the colour dialog, to derive lighter or darker shades of a colour.
// Hue 240 is the same hue as 0.
#pragma once

#include <cstdint>

#include "platform/graphics/color.h"

namespace Zervacube {

struct THSLColor {
  uint8_t hue = 0;
  uint8_t saturation = 0;
  uint8_t lightness = 0;

  THSLColor() = default;
  THSLColor(uint8_t h, uint8_t s, uint8_t l) : hue(h), saturation(s), lightness(l) {}
  // System colours are resolved to their current RGB value first.
  explicit THSLColor(TColor color);

  // The RGB colour (red in the low byte).
  TColor color() const;
};

}  // namespace Zervacube
