/*
 * Derives printed font sizes, row heights and cell gaps from one numerator, read either as a fixed
 * step or as the fraction numerator / M. scale_multiple computes the common multiple meant for M.
 */
#include "reporting/report_scale.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace ZervaReporting {

namespace {

int clamp_int(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int64_t lcm64(int64_t a, int64_t b) {
  if (a == 0 || b == 0) return 0;
  return a / std::gcd(a, b) * b;
}

}  // namespace

int scale_multiple(int default_size, const style_list_t& styles) {
  int64_t M = std::llabs(default_size);
  for (int i = 0; i < styles.count; ++i) {
    M = lcm64(M, std::llabs(styles.items[static_cast<size_t>(i)].font_size));
    // Capping at each step keeps the next product within 64 bits. A size of 0 makes M 0 for the
    // rest of the loop, and the return turns that into 1.
    M = std::min(M, kMaxScaleMultiple);
  }
  return M == 0 ? 1 : static_cast<int>(M);
}

int report_scale_t::round(int s) const {
  if (numerator == 0) return s;
  if (!fit) {
    switch (numerator) {
      case -2:
        return s / 3;
      case -1:
        return clamp_int(int64_t{2} * s / 3);
      case 1:
        return clamp_int(int64_t{3} * s / 2);
      case 2:
        return clamp_int(int64_t{2} * s);
      default:
        return s;
    }
  }
  const int64_t p = int64_t{s} * numerator;
  int64_t q = p / M;
  if (p % M > M / 2) ++q;
  if (q == 0) q = s > 0 ? 1 : -1;
  return clamp_int(q);
}

int report_scale_t::trunc(int s) const {
  if (!fitting()) return round(s);
  int64_t q = int64_t{s} * numerator / M;
  if (q == 0) q = s > 0 ? 1 : -1;
  return clamp_int(q);
}

int report_scale_t::row_height() const {
  // With numerator at half of M this gives 8 + 4 = 12.
  if (fitting()) return clamp_int(int64_t{16} * numerator / M + 4);
  static const int heights[] = {20, 20, 20, 30, 40};
  // The clamp keeps the index within 0..4 for a numerator outside the steps.
  return heights[std::clamp(numerator, -2, 2) + 2];
}

int report_scale_t::min_width() const { return fitting() ? 0 : 5; }

int report_scale_t::gap() const {
  if (!fitting()) return 2;
  if (numerator < 0.34 * M) return 0;
  if (numerator < 0.67 * M) return 1;
  return 2;
}

}  // namespace ZervaReporting
