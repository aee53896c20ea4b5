/*
 * Checks the modifier table and the statistic routine behind each code. A routine gets a value
 * cursor, a count and a sum made beforehand, and moves the cursor as it reads. The tests compare
 * the results with hand-worked values, then with direct computations over random data, and last
 * look at where the cursor stops. Codes without a table entry must throw.
 */
#include "engine/facts/fact_modifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/facts/fact_test_util.h"

namespace KVOLAP {
namespace {

using fact_test::VectorCursor;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kModifierNaN = std::numeric_limits<double>::quiet_NaN();

// The statistic over the values, with the sum the caller would pass.
double statistic(std::uint8_t code, const std::vector<double>& values) {
  const fact_modifier_t& m = find_fact_modifier(code);
  VectorCursor cursor(values);
  // Where the table says that no sum is needed, 0 goes in. A routine that relied on the sum anyway
  // would show up: RMS over {1, 2, 3, 4} gets 0 and must still give the root of 7.5.
  const double sum = m.needs_sum ? std::accumulate(values.begin(), values.end(), 0.0) : 0.0;
  return m.routine(cursor, static_cast<int>(values.size()), sum);
}

TEST(FactModifier, TableNamesAndSums) {
  const struct {
    std::uint8_t code;
    const char* name;
    int needs_sum;
  } rows[] = {{0, "NONE", 0}, {1, "RANK", 0},   {2, "COUNT", 0}, {3, "SUM", 1},
              {4, "MIN", 0},  {5, "MAX", 0},    {6, "AVG", 1},   {7, "AVEDEV", 1},
              {8, "VAR", 1},  {9, "STDDEV", 1}, {10, "VARP", 1}, {11, "STDDEVP", 1},
              {12, "RMS", 0}};
  for (const auto& r : rows) {
    const fact_modifier_t& m = find_fact_modifier(r.code);
    EXPECT_EQ(m.code, r.code);
    EXPECT_STREQ(m.name, r.name);
    EXPECT_EQ(m.needs_sum, r.needs_sum) << r.name;
  }
  std::string message;
  // Codes run from 0 to 12, so 13 is the first one refused.
  EXPECT_EQ(fact_test::error_code([] { find_fact_modifier(13); }, &message), 0x10002);
  EXPECT_EQ(message, "Illegal fact modifier '13'");
}

TEST(FactModifier, KnownValues) {
  const double v = -2.5;
  // For {1, 2, 3, 4} the mean is 2.5 and the absolute deviations add up to 4, so AVEDEV is 4 / 4 =
  // 1. Their squares add up to 5, which gives 5 / 3 for VAR and 5 / 4 for VARP. The squares of the
  // values add up to 30, and 30 / 4 = 7.5 goes under the root for RMS.
  const struct {
    std::uint8_t code;
    std::vector<double> values;
    double expected;
  } cases[] = {
      {kModSum, {1, 2, 3, 4}, 10},
      {kModAvg, {1, 2, 3, 4}, 2.5},
      {kModAveDev, {1, 2, 3, 4}, 1},
      {kModVar, {1, 2, 3, 4}, 5.0 / 3},
      {kModStdDev, {1, 2, 3, 4}, std::sqrt(5.0 / 3)},
      {kModVarP, {1, 2, 3, 4}, 1.25},
      {kModStdDevP, {1, 2, 3, 4}, std::sqrt(1.25)},
      {kModRms, {1, 2, 3, 4}, std::sqrt(7.5)},
      {kModMin, {1, 2, 3, 4}, 1},
      {kModMax, {1, 2, 3, 4}, 4},
      {kModNone, {7, 8}, 7},
      // NaNs: passed over by a minimum after the first value; a variance is 0.
      {kModMin, {2, kModifierNaN}, 2},
      {kModMax, {2, kModifierNaN}, 2},
      {kModVar, {2, kModifierNaN}, 0},
      {kModVarP, {2, kModifierNaN}, 0},
      // One value.
      {kModSum, {v}, v},
      {kModAvg, {v}, v},
      {kModMin, {v}, v},
      {kModMax, {v}, v},
      {kModAveDev, {v}, 0},
      {kModVarP, {v}, 0},
      {kModStdDevP, {v}, 0},
      {kModVar, {v}, kInf},
      {kModStdDev, {v}, kInf},
      {kModRms, {v}, 2.5},
      // No values.
      {kModSum, {}, 0},
      {kModAvg, {}, kInf},
      {kModAveDev, {}, 0},
      {kModVar, {}, kInf},
      {kModVarP, {}, 0},
      {kModStdDevP, {}, 0},
      {kModRms, {}, kInf},
  };
  // The comparison allows for rounding in the last places and lets equal infinities pass. A NaN
  // equals nothing, so NaN results are tested with isnan below.
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(statistic(c.code, c.values), c.expected) << find_fact_modifier(c.code).name;
  EXPECT_TRUE(std::isnan(statistic(kModMin, {kModifierNaN, 2})));  // a NaN first value stays
  EXPECT_TRUE(std::isnan(statistic(kModAvg, {1, kModifierNaN})));
  EXPECT_TRUE(std::isnan(statistic(kModAveDev, {1, kModifierNaN})));
}

// Direct two-pass computations over the same values.
TEST(FactModifier, AgreeWithDirectComputation) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> value(-1000, 1000);
  // Sizes start at 2 because the sample variance below divides by n - 1.
  for (int n : {2, 3, 10, 257}) {
    std::vector<double> x(n);
    for (double& e : x) e = value(random);
    double sum = 0, squares = 0, lo = x[0], hi = x[0];
    for (double e : x) {
      sum += e;
      squares += e * e;
      lo = std::min(lo, e);
      hi = std::max(hi, e);
    }
    const double mean = sum / n;
    double deviation = 0, spread = 0;
    for (double e : x) {
      deviation += std::fabs(e - mean);
      spread += (e - mean) * (e - mean);
    }
    const struct {
      std::uint8_t code;
      double expected;
    } rows[] = {
        {kModSum, sum},
        {kModMin, lo},
        {kModMax, hi},
        {kModAvg, mean},
        {kModAveDev, deviation / n},
        {kModVar, spread / (n - 1)},
        {kModStdDev, std::sqrt(spread / (n - 1))},
        {kModVarP, spread / n},
        {kModStdDevP, std::sqrt(spread / n)},
        {kModRms, std::sqrt(squares / n)},
    };
    // The tolerance grows with the result, since the routines may round differently from the two
    // passes here: about 1e-9 near 0 and about 1e-6 for a result of 1000.
    for (const auto& r : rows)
      EXPECT_NEAR(statistic(r.code, x), r.expected, 1e-9 * (1 + std::fabs(r.expected)))
          << find_fact_modifier(r.code).name << " over " << n;
  }
}

// The stopping place is part of what a routine promises. With four values SUM returns the sum it
// was handed and leaves the cursor at 0, MIN and MAX stop on the last value at 3, and the
// deviation statistics and RMS end one past it at 4. Position 4 may be reached but not read, as
// the cursor would throw.
TEST(FactModifier, CursorEndsPastWhatWasRead) {
  const struct {
    std::uint8_t code;
    int end;
  } cases[] = {{kModNone, 1},   {kModSum, 0}, {kModMin, 3},  {kModMax, 3},
               {kModAveDev, 4}, {kModVar, 4}, {kModVarP, 4}, {kModRms, 4}};
  for (const auto& c : cases) {
    VectorCursor cursor({1, 2, 3, 4});
    find_fact_modifier(c.code).routine(cursor, 4, 10);
    EXPECT_EQ(cursor.group, c.end) << find_fact_modifier(c.code).name;
  }
}

}  // namespace
}  // namespace KVOLAP
