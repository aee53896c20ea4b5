/*
 * Checks the arithmetic that places cells along a grid axis: distances over repeating widths, the
 * cell at a pixel offset, and the button a header cell shows. Widths come from callbacks, so each
 * expected value can be worked out by hand.
 */
#include "components/grid/base_grid/grid_axis_metrics.h"

#include <gtest/gtest.h>

namespace {

// Three visible facts 50, 60 and 70 wide plus a 1-pixel line each.
int fact_cell(int cell) { return 51 + 10 * (cell % 3); }

TEST(GridAxisMetricsTest, PeriodicDistanceRepeatsTheFactWidths) {
  // One period is 51 + 61 + 71 = 183. Seven cells are two periods and one more cell, 366 + 51 =
  // 417, and swapping the ends negates it.
  EXPECT_EQ(periodic_distance(0, 7, 3, fact_cell), 3 * 51 + 2 * 61 + 2 * 71);
  EXPECT_EQ(periodic_distance(7, 0, 3, fact_cell), -417);
  EXPECT_EQ(periodic_distance(4, 4, 3, fact_cell), 0);
  EXPECT_EQ(periodic_distance(1, 3, 3, fact_cell), 61 + 71);
  // Any window of n cells agrees with a plain sum.
  for (int from = 0; from < 6; ++from)
    for (int to = from; to < 14; ++to) {
      int sum = 0;
      for (int c = from; c < to; ++c) sum += fact_cell(c);
      EXPECT_EQ(periodic_distance(from, to, 3, fact_cell), sum) << from << ".." << to;
    }
}

TEST(GridAxisMetricsTest, IndexAtOffset) {
  auto row = [](int) { return 18; };
  // Rows are 18 high: 45 is two whole rows and 9 pixels, giving 10 + 2 = 12. Backwards, -1 to -18
  // lie in row 9 and -19 in row 8.
  EXPECT_EQ(index_at_offset(10, 45, 100, row), 12);
  EXPECT_EQ(index_at_offset(10, 35, 100, row), 11);
  EXPECT_EQ(index_at_offset(10, 36, 100, row), 12);  // a cell's first pixel is its own
  EXPECT_EQ(index_at_offset(10, -1, 100, row), 9);
  EXPECT_EQ(index_at_offset(10, -18, 100, row), 9);
  EXPECT_EQ(index_at_offset(10, -19, 100, row), 8);
  EXPECT_EQ(index_at_offset(2, -500, 100, row), 0);
  // The result is limited to 0 at one end and to the count at the other, so 100 is one past the
  // last index, 99.
  EXPECT_EQ(index_at_offset(98, 500, 100, row), 100);  // past the end
  EXPECT_EQ(index_at_offset(0, 10, 5, [](int) { return 0; }), 0);  // no endless walk over empty cells
}

TEST(GridAxisMetricsTest, HeaderButtons) {
  struct Case {
    const char* name;
    int p, f, e, first, level, drill;
    bool collapsed, last, horizontal;
    TDrawBtnType expected;
  };
  const Case cases[] = {
      {"starts_left_of_first_column", 2, 0, 3, 2, 0, 1, false, false, true, dbScrollLeft},
      {"starts_above_first_row", 1, 3, 6, 4, 0, 0, true, false, false, dbScrollUp},
      {"starts_at_first_cell", 2, 1, 3, 2, 0, 1, false, false, true, dbCollapse},
      {"collapsed_member", 1, 0, 1, 0, 0, 0, true, false, false, dbExpand},
      {"collapsed_on_last_level", 1, 0, 1, 0, 1, 1, true, true, false, dbNone},
      {"open_member_above_drill", 1, 0, 4, 0, 0, 1, false, false, false, dbCollapse},
      {"leaf", 1, 0, 1, 0, 1, 1, false, false, false, dbNone},
  };
  // The second case is collapsed yet gets a scroll button, so scrolling comes before the collapsed
  // state; horizontal only chooses left or up.
  for (const Case& c : cases)
    EXPECT_EQ(header_button(c.p, c.f, c.e, c.first, c.level, c.drill, c.collapsed, c.last, c.horizontal), c.expected)
        << c.name;
}

}  // namespace
