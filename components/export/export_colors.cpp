#include "components/export/export_colors.h"

namespace {

// The default colour scheme as 0xRRGGBB, by system colour number.
constexpr uint32_t kScheme[] = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};

uint32_t swap_red_blue(uint32_t c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

}  // namespace

uint32_t exp_color_to_rgb(exp_color_t color) {
  const auto c = static_cast<uint32_t>(color);
  if ((c & 0xFF000000u) == 0x80000000u) {
    const uint32_t index = c & 0xFF;
    return index < std::size(kScheme) ? swap_red_blue(kScheme[index]) : 0;
  }
  return c & 0xFFFFFF;
}

AnsiString html_color(exp_color_t color) {
  static const char digits[] = "0123456789ABCDEF";
  const uint32_t rgb = swap_red_blue(exp_color_to_rgb(color));
  AnsiString out(6, '0');
  for (int k = 5, v = static_cast<int>(rgb); k >= 0; --k, v >>= 4) out[k] = digits[v & 15];
  return out;
}
