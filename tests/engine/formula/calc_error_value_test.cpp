/*
 * Checks how calculation errors travel inside doubles: a NaN whose upper half is a fixed mark and
 * whose lower half is the error code. The tests build such values, read the code back directly and
 * after arithmetic, and tell them from infinities and other NaNs.
 */
#include "engine/formula/calc_error_value.h"

#include <fenv.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace KVOLAP {
namespace {

// Joins two 32-bit halves into a double, for bit patterns that no arithmetic expression gives
// reliably.
double from_words(std::uint32_t high, std::uint32_t low) {
  return std::bit_cast<double>(std::uint64_t{high} << 32 | low);
}

// Negative results are classes and not codes: -1 for a finite number, -2 for an infinity and -3
// for a NaN that carries no code.
TEST(CalcErrorValue, ClassifiesValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    int code;
  } cases[] = {
      {1.5, -1},
      {0.0, -1},
      {-std::numeric_limits<double>::denorm_min(), -1},
      {inf, -2},
      {-inf, -2},
      {calc_error_value(7), 7},
      {calc_error_value(1), 1},
      {calc_error_value(kCalcMathError), 2000000102},
      {calc_error_value(kCalcNotAvailable), 0x7FFFFFFF},
      {not_computed_value(), -3},
      {from_words(0x7FF8FFFF, 0x80000000), -3},  // negative code: no code
      {from_words(0xFFF8FFFF, 7), -3},           // sign bit set: another NaN
      {std::numeric_limits<double>::quiet_NaN(), -3},
  };
  for (const auto& c : cases) EXPECT_EQ(calc_result_code(c.value), c.code) << c.value;
}

TEST(CalcErrorValue, ErrorValueLayout) {
  // The upper half 0x7FF8FFFF marks an error value and the lower half holds the code, here 7.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(calc_error_value(7)), 0x7FF8FFFF00000007u);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(not_computed_value()), 0x7FF8F00000000000u);
  EXPECT_TRUE(is_not_computed(not_computed_value()));
  EXPECT_FALSE(is_not_computed(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(is_not_computed(calc_error_value(0)));
}

// The volatile operands keep the work at run time, where the hardware has to pass the NaN's
// payload on. The error stands once on the left and once on the right.
TEST(CalcErrorValue, CodeSurvivesArithmetic) {
  volatile double error = calc_error_value(kCalcBadScope);
  volatile double one = 1.0;
  EXPECT_EQ(calc_result_code(error + one), kCalcBadScope);
  EXPECT_EQ(calc_result_code(one * error), kCalcBadScope);
  EXPECT_EQ(calc_result_code(std::sqrt(error)), kCalcBadScope);
}

TEST(CalcErrorValue, InfinitySign) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(infinity_sign(inf), 1);
  EXPECT_EQ(infinity_sign(-inf), -1);
  EXPECT_EQ(infinity_sign(std::numeric_limits<double>::max()), 0);
  EXPECT_EQ(infinity_sign(calc_error_value(0)), 0);
  // The upper half equals that of infinity, so a test that ignored the lower half would answer 1.
  EXPECT_EQ(infinity_sign(from_words(0x7FF00000, 1)), 0);  // a NaN, not an infinity
}

TEST(CalcErrorValue, MaskedDivisionByZeroGivesInfinity) {
  // Traps are switched on first so that the masking has something to undo; with them active, the
  // division below would raise a signal.
  feenableexcept(FE_DIVBYZERO | FE_INVALID);
  mask_fp_exceptions();
  EXPECT_EQ(fegetexcept(), 0);
  volatile double zero = 0.0;
  EXPECT_EQ(infinity_sign(1.0 / zero), 1);
  EXPECT_TRUE(std::isnan(zero / zero));
}

}  // namespace
}  // namespace KVOLAP
