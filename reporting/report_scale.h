// The font scale of a printed report and the metrics that follow from it.
// Outside fit mode the numerator is a step -2..2 (smaller to larger fonts);
// in fit mode it runs 1..M, and a font of s points prints at s × numerator
// / M, M being the common multiple of the styles' font sizes. A numerator
// of 0 leaves fonts as they are. Arithmetic runs in 64 bits.
#pragma once

#include <cstdint>

#include "components/export/export_styles.h"

namespace ZervaReporting {

// The largest common multiple of font sizes that fit mode scales by:
// lcm(1 .. 16), so that every usual size scales exactly.
inline constexpr int64_t kMaxScaleMultiple = 720720;

// The common multiple of the default size and every style's size, capped
// at kMaxScaleMultiple; 1 when a size is 0 (nothing divides by it).
int scale_multiple(int default_size, const style_list_t& styles);

struct report_scale_t {
  int numerator = 0;
  bool fit = false;
  int M = 1;

  bool fitting() const { return fit && numerator != 0; }
  // s scaled, rounded half up (fit mode) or by the step; a fit-mode result
  // of 0 becomes 1 (-1 for a size of 0 or below).
  int round(int s) const;
  // As round, truncating in fit mode (the measure of the text split).
  int trunc(int s) const;
  // Fit: 16 × numerator / M + 4; steps -2..2: 20, 20, 20, 30, 40.
  int row_height() const;
  // 0 in fit mode, else 5.
  int min_width() const;
  // The cell gap: 2; in fit mode 0 below 0.34 M and 1 below 0.67 M.
  int gap() const;
};

}  // namespace ZervaReporting
