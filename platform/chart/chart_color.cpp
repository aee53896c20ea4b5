#include "platform/chart/chart_color.h"

#include <array>
#include <cstddef>

namespace {
// 0x00BBGGRR: red, lime, yellow, blue, silver, grey, fuchsia, teal,
// navy, maroon, green, olive, purple, light grey, aqua, black.
constexpr std::array<int32_t, 16> kPalette = {0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xC0C0C0, 0x808080,
                                              0xFF00FF, 0x808000, 0x800000, 0x000080, 0x008000, 0x008080,
                                              0x800080, 0xE0E0E0, 0xFFFF00, 0x000000};
}  // namespace

int32_t GetDefaultColor(int index) {
  if (index < 0) index = 0;
  return kPalette[static_cast<size_t>(index) % kPalette.size()];
}

int GetDefaultColorCount() { return static_cast<int>(kPalette.size()); }
