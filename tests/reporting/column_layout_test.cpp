// Column widths and horizontal pages on hand-built rows: a cell's text is
// its width in units.
#include "reporting/column_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ZervaReporting;

print_cell_t cell(int width, int span = 1, int row_span = 1, uint8_t kind = ck_data,
                  uint8_t nesting = 0) {
  print_cell_t c;
  c.desc.col_span = static_cast<uint16_t>(span);
  c.desc.row_span = static_cast<uint16_t>(row_span);
  c.desc.kind = kind;
  c.desc.nesting = nesting;
  c.text = std::to_string(width);
  return c;
}

const text_measure_t by_text = [](const AnsiString& text, int) { return std::stoi(text); };

layout_params_t params(int columns, int L = 36, int R = 286, int limit = 0) {
  layout_params_t p;
  p.columns = columns;
  p.min_width = 5;
  p.allowance = 0;
  p.left = L;
  p.right = R;
  p.page_limit = limit;
  return p;
}

TEST(ColumnLayoutTest, DeficitIsSharedOverTheSpanWithTheRemainderFirst) {
  struct Case {
    int need;
    std::vector<int> widths;
  } cases[] = {{10, {5, 5, 5}}, {45, {15, 15, 15}}, {46, {16, 15, 15}}};
  for (const Case& c : cases) {
    column_layout_t layout;
    layout.build({{cell(c.need, 3)}}, params(3), by_text);
    EXPECT_EQ(layout.widths, c.widths) << c.need;
  }
}

TEST(ColumnLayoutTest, RowSpanKeepsColumnsOccupiedInTheNextRow) {
  column_layout_t layout;
  // Row 0: a two-row cell over column 0, then 40; row 1: its 70 lands in column 1.
  layout.build({{cell(20, 1, 2), cell(40)}, {cell(70)}}, params(2), by_text);
  EXPECT_EQ(layout.widths, (std::vector<int>{20, 70}));
}

TEST(ColumnLayoutTest, ColumnsAreCutIntoPagesBetweenTheMargins) {
  column_layout_t layout;
  layout.build({{cell(100), cell(100), cell(100)}}, params(3), by_text);
  EXPECT_EQ(layout.pages, 2);
  EXPECT_EQ(layout.page_widths, (std::vector<int>{200, 100}));
  EXPECT_EQ(layout.column_page, (std::vector<int>{0, 0, 1}));
  EXPECT_FALSE(layout.stopped);
}

TEST(ColumnLayoutTest, PageLimitStopsTheLayoutAndZeroesTheFirstColumn) {
  column_layout_t layout;
  layout.build({{cell(100), cell(100), cell(100)}}, params(3, 36, 286, 1), by_text);
  EXPECT_TRUE(layout.stopped);
  EXPECT_EQ(layout.widths[0], 0);
}

// A container over four columns with two nested cells: on one page the last
// nested cell reaches the page's right edge; over two pages a filler ends
// the container's row on the second page.
TEST(ColumnLayoutTest, NestedCellsOfAContainerEndWithThePage) {
  const print_rows_t rows = {
      {cell(30), cell(0, 4, 1, ck_container), cell(40, 1, 1, ck_dim_title, 1),
       cell(20, 1, 1, ck_dim_title, 1)},
      {cell(30), cell(50), cell(50), cell(50), cell(50)},
  };
  column_layout_t one;
  one.build(rows, params(5, 0, 1000), by_text);
  EXPECT_EQ(one.pages, 1);
  EXPECT_EQ(one.container_first, 1);
  EXPECT_EQ(one.nested_widths, (std::vector<int>{40, 160}));
  EXPECT_EQ(one.fillers, 0);

  column_layout_t two;
  two.build(rows, params(5, 0, 150), by_text);
  EXPECT_EQ(two.pages, 2);
  EXPECT_EQ(two.page_widths, (std::vector<int>{130, 100}));
  EXPECT_EQ(two.nested_page, (std::vector<int>{0, 0}));
  EXPECT_EQ(two.fillers, 2);
  EXPECT_EQ(two.first_filler_width, 150 - 90);
}

TEST(ColumnLayoutTest, CellsNarrowerThanTheMinimumKeepIt) {
  column_layout_t layout;
  layout.build({{cell(1), cell(2), cell(0)}}, params(3), by_text);
  EXPECT_EQ(layout.widths, (std::vector<int>{5, 5, 5}));
}

}  // namespace
