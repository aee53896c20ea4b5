// The percent operators, shared by the calculator and the constant folder.
//
// They are computed in extended precision and rounded once, so that
// "200 +% 10" is 220 and not the 220.00000000000003 that rounding each step
// to a double would give.
#pragma once

namespace KVOLAP {

// a increased by b percent.
inline double calc_add_percent(double a, double b) {
  return static_cast<double>(a * (static_cast<long double>(b) * 0.01L + 1));
}
// a decreased by b percent.
inline double calc_sub_percent(double a, double b) {
  return static_cast<double>(a * (1 - static_cast<long double>(b) * 0.01L));
}
// b percent of a.
inline double calc_mul_percent(double a, double b) {
  return static_cast<double>(static_cast<long double>(b) * 0.01L * a);
}
// a as a percentage of b.
inline double calc_div_percent(double a, double b) {
  return static_cast<double>(static_cast<long double>(a) / b * 100);
}

}  // namespace KVOLAP
