/*
 * Checks how a scale turns font sizes, row heights, widths and gaps into scaled values in its two
 * modes: a fraction numerator/M when the flag is true, and signed steps around 0 when it is false.
 * In the first mode M normally comes from scale_multiple, so some tests run both together.
 */
#include "reporting/report_scale.h"

#include <gtest/gtest.h>

namespace {

using namespace ZervaReporting;

style_list_t sizes(std::initializer_list<int> list) {
  style_list_t styles;
  for (int s : list) {
    style_item_t item;
    item.font_size = s;
    styles.add(item);
  }
  return styles;
}

TEST(ReportScaleTest, FitModeScalesByTheCommonMultiple) {
  report_scale_t scale{20, true, scale_multiple(10, sizes({8, 10}))};
  // 40 is the least common multiple of 8 and 10, so 20/40 halves both sizes exactly.
  EXPECT_EQ(scale.M, 40);
  EXPECT_EQ(scale.round(8), 4);
  EXPECT_EQ(scale.round(10), 5);
  EXPECT_EQ(scale.row_height(), 12);
  EXPECT_EQ(scale.min_width(), 0);
  scale.numerator = 1;  // results of 0 become 1
  EXPECT_EQ(scale.round(8), 1);
  EXPECT_EQ(scale.round(10), 1);
  scale.numerator = 31;  // 7.75 rounds up, 6.2 truncates
  EXPECT_EQ(scale.round(10), 8);
  EXPECT_EQ(scale.trunc(8), 6);
}

TEST(ReportScaleTest, StepsScaleATenPointFont) {
  const int fonts[] = {3, 6, 10, 15, 20};
  const int heights[] = {20, 20, 20, 30, 40};
  // Adding 2 maps steps -2 to 2 onto indexes 0 to 4. Below step 0 the font shrinks while the row
  // height stays at 20.
  for (int step = -2; step <= 2; ++step) {
    const report_scale_t scale{step, false, 40};
    EXPECT_EQ(scale.round(10), fonts[step + 2]) << step;
    EXPECT_EQ(scale.row_height(), heights[step + 2]) << step;
    EXPECT_EQ(scale.min_width(), 5);
    EXPECT_EQ(scale.gap(), 2);
  }
}

TEST(ReportScaleTest, ZeroAndManyDistinctSizesNeitherDivideByZeroNorOverflow) {
  EXPECT_EQ(scale_multiple(10, sizes({8, 0, 12})), 1);
  EXPECT_EQ(scale_multiple(0, sizes({})), 1);
  // lcm of these is 5,354,228,880, past 32 bits: the multiple is capped.
  const int M = scale_multiple(10, sizes({9, 10, 11, 13, 14, 16, 17, 19, 23}));
  EXPECT_EQ(M, kMaxScaleMultiple);
  const report_scale_t scale{M - 1, true, M};
  EXPECT_EQ(scale.round(19), 19);
  // The intermediate product is far past 32 bits and must not wrap.
  EXPECT_EQ(scale.round(2000000000), 1999997225);
  EXPECT_GT(scale.row_height(), 0);
  EXPECT_EQ((report_scale_t{1, true, 1}.round(0)), -1);
}

TEST(ReportScaleTest, GapsShrinkWithTheScaleInFitMode) {
  const struct {
    int numerator, gap;
  } cases[] = {{33, 0}, {34, 1}, {66, 1}, {67, 2}, {100, 2}};
  // The gap changes at thirds of the full scale: 33/100 gives 0 and 34/100 gives 1.
  for (const auto& c : cases) EXPECT_EQ((report_scale_t{c.numerator, true, 100}.gap()), c.gap) << c.numerator;
}

}  // namespace
