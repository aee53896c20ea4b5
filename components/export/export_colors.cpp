/*
 * Converts colour values to plain RGB and to HTML digits.
 */
#include "components/export/export_colors.h"

#include "platform/graphics/color.h"

namespace {

uint32_t swap_red_blue(uint32_t c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

}  // namespace

uint32_t exp_color_to_rgb(exp_color_t color) {
  return ColorToRGB(color) & 0xFFFFFF;
}

AnsiString html_color(exp_color_t color) {
  static const char digits[] = "0123456789ABCDEF";
  const uint32_t rgb = swap_red_blue(exp_color_to_rgb(color));
  AnsiString out(6, '0');
  // Fills from the right, lowest four bits first: pure red 0x0000FF is swapped to 0xFF0000 and
  // gives "FF0000".
  for (int k = 5, v = static_cast<int>(rgb); k >= 0; --k, v >>= 4) out[k] = digits[v & 15];
  return out;
}
