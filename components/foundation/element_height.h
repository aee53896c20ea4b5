// The height of a row of text that the grid and its filter bar lay out from
// a stored font height: crafted heights near the int range are taken as a
// bound, so that no frame arithmetic can overflow.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// The tallest element (font, header or footer) the grid lays out, in
// pixels: stored heights beyond it are taken as this.
inline constexpr int kMaxElementHeight = 32767;

// The height of a row of text in a font of font_height pixels (either sign)
// with padding pixels around it, at most kMaxElementHeight.
inline int element_height(int font_height, int padding) {
  return static_cast<int>(std::min<int64_t>(std::abs(int64_t{font_height}) + padding, kMaxElementHeight));
}
