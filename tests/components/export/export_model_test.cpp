/*
 * Exercises the export model without a report: the style list's limit and style comparison, the
 * text and value a cell descriptor yields, and reading a finished table. A cell holds only a kind,
 * coordinates and a style index, so its text comes from asking the grid and, for numbers, from the
 * format found in the style list. The cell tests therefore share a fixture holding both, and
 * change the grid's functions or fields between calls to steer the result.
 */
#include <gtest/gtest.h>

#include <string>

#include "components/export/export_cell.h"
#include "components/export/export_styles.h"
#include "components/export/export_table.h"
#include "components/foundation/zerva_exceptions.h"
#include "fake_grid.h"
#include "platform/rtl/format_settings.h"

namespace {

using namespace export_test;

// Indices 0 to 255 are what a uint8_t style index can address, so the entry after the 256th must
// raise. The count is read again afterwards because a refused add may not leave a half-added entry
// behind.
TEST(StyleList, HoldsAtMost256EntriesEitherWay) {
  for (const bool empty : {false, true}) {
    style_list_t list;
    for (int k = 0; k < 256; ++k) empty ? list.add_empty() : list.add(style_item_t{});
    EXPECT_EQ(list.count, 256);
    try {
      empty ? list.add_empty() : list.add(style_item_t{});
      ADD_FAILURE() << "the 257th entry was taken";
    } catch (const EOLAPOutOfRange& e) {
      EXPECT_EQ(std::string(e.Message), "Style index is out of range (256).");
    }
    EXPECT_EQ(list.count, 256);
  }
}

// Only equal styles are checked for equal hashes. Different styles may collide, so the loop below
// compares with same_style and says nothing about style_hash.
TEST(StyleList, IdentityAndHashIgnoreOnlyTheName) {
  style_item_t a;
  a.name = "style07";
  style_item_t b = a;
  b.name = "other";
  EXPECT_TRUE(same_style(a, b));
  EXPECT_EQ(style_hash(a), style_hash(b));

  const std::function<void(style_item_t&)> changes[] = {[](style_item_t& s) { s.bk_color = 0x123456; },
                                                        [](style_item_t& s) { s.font_name = "Arian"; },
                                                        [](style_item_t& s) { s.font_size = 11; },
                                                        [](style_item_t& s) { s.font_style = exp_fsBold; },
                                                        [](style_item_t& s) { s.font_color = 0xFF; },
                                                        [](style_item_t& s) { s.alignment = 2; },
                                                        [](style_item_t& s) { s.format = "0.0"; }};
  // Each change starts from a fresh copy of a, so exactly one field differs and a field missing
  // from the comparison shows up on its own.
  for (const auto& change : changes) {
    style_item_t c = a;
    change(c);
    EXPECT_FALSE(same_style(a, c));
  }
}

class CellText : public testing::Test {
 protected:
  // The decimal separator outlives a single test, so it is put back here, where it runs even after
  // a failed assertion.
  void TearDown() override { FormatSettings().DecimalSeparator = '.'; }
  FakeGrid grid;
  style_list_t list = styles(2);  // style 7 "0.00", style 8 general
  std::string text(const cell_desc_t& c) { return c.GetText(&grid, list); }
};

// A status of 0 means the number is formatted by the cell's style; column 2 answers status 3, so
// both text and value become the status text "#S3".
TEST_F(CellText, DataCellsUseTheStyleFormatOrTheStatusText) {
  list.items[8].format = "";
  grid.value_of = [](int c, int) {
    return c == 2 ? exp_cell_value_t{0, 3} : exp_cell_value_t{2.5, 0};
  };
  EXPECT_EQ(text(data(0, 0, 7)), "2.50");
  EXPECT_EQ(text(data(0, 0, 8)), "2.5");
  // GetValue hands out the unformatted 2.5 where GetText gives "2.50".
  EXPECT_EQ(data(0, 0, 7).GetValue(&grid, list).AsDouble(), 2.5);
  EXPECT_EQ(text(data(2, 0)), "#S3");
  const Variant status = data(2, 0).GetValue(&grid, list);
  EXPECT_EQ(status.VType(), varString);
  EXPECT_EQ(std::string(status.AsString()), "#S3");

  FormatSettings().DecimalSeparator = ',';
  EXPECT_EQ(text(data(0, 0, 7)), "2,50");
}

// The meaning of col and row depends on the kind. A horizontal value reads (section, level), so
// (4, 1) is "h4.1"; a vertical one reads (level, section), so (1, 4) is "v4.1". A dimension title
// keeps its axis in col and its level in row.
TEST_F(CellText, EveryKindReadsItsOwnCoordinates) {
  EXPECT_EQ(text(cell(ck_fact_heading, 3, 0)), "F3");
  EXPECT_EQ(text(cell(ck_horizontal_value, 4, 1)), "h4.1");
  EXPECT_EQ(text(cell(ck_vertical_value, 1, 4)), "v4.1");
  EXPECT_EQ(text(cell(ck_totals, 9, 9)), "Totals");
  EXPECT_EQ(text(cell(ck_title, 0, 0)), "Title");
  EXPECT_EQ(text(cell(ck_dim_title, da_horizontal, 2)), "HDim2");
  EXPECT_EQ(text(cell(ck_dim_title, da_vertical, 0)), "VDim0");
  EXPECT_EQ(text(cell(ck_empty, 5, 5)), "");
  // Returning a number no member text could give, 4 * 10 + 1 = 41, shows that GetValue asks for
  // the member value and not for its text.
  grid.member_value_of = [](TDimAxis, int s, int l) { return Variant(s * 10 + l); };
  EXPECT_EQ(cell(ck_vertical_value, 1, 4).GetValue(&grid, list).AsInteger(), 41);
  EXPECT_EQ(std::string(cell(ck_title, 0, 0).GetValue(&grid, list).AsString()), "Title");
}

TEST_F(CellText, ContainersAndUnknownKindsHaveNoText) {
  try {
    text(cell(ck_container, 0, 0));
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.Message), "Containers do not have text");
  }
  try {
    text(cell(10, 0, 0));
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.Message), "Can't get text for the unknown type (10) of cell");
  }
}

// GetText returns the header's markup untouched, while GetPlainText converts and trims it. The
// title keeps its outer spaces, and "&amp;" stays as written because it is not RTF markup.
TEST_F(CellText, PlainTextConvertsAndTrimsOnlyHeadersAndFooters) {
  grid.header = "{\\rtf1 {\\b  Sales &amp; more }}\r\n";
  grid.footer = "  plain footer \r\n";
  grid.title = "  Title ";
  EXPECT_EQ(text(cell(ck_header, 0, 0)), grid.header);
  EXPECT_EQ(std::string(cell(ck_header, 0, 0).GetPlainText(&grid, list)), "Sales &amp; more");
  EXPECT_EQ(std::string(cell(ck_footer, 0, 0).GetPlainText(&grid, list)), "plain footer");
  EXPECT_EQ(std::string(cell(ck_title, 0, 0).GetPlainText(&grid, list)), "  Title ");
  // One opening brace against two closing ones: unbalanced RTF raises.
  grid.header = "{\\rtf1 }}";
  EXPECT_THROW(cell(ck_header, 0, 0).GetPlainText(&grid, list), Exception);
}

TEST(ExportTable, RowsReadInAnyOrderAndAnswerTheUnsetCellOutside) {
  data_table_t t = table({{data(0, 0), data(1, 0), data(2, 0)}, {}});
  // Row 1 starts empty. Prepending 5 and then inserting 3 and 4 in front must keep the inserted
  // pair's own order, giving 3, 4, 5.
  t.row(1).prepend(data(5, 1));
  t.row(1).insert_front({data(3, 1), data(4, 1)});
  const exp_table_t& read = t;
  ASSERT_EQ(read.count(), 2);
  const exp_row_t& first = read.item(0);
  // The index sequence steps forward, repeats and jumps back, so an item must not depend on which
  // one was read before.
  for (const int k : {0, 1, 2, 2, 0, 1}) EXPECT_EQ(first.item(k).col, k);
  const exp_row_t& second = read.item(1);
  ASSERT_EQ(second.count(), 3);
  EXPECT_EQ(second.item(0).col, 3);
  EXPECT_EQ(second.item(1).col, 4);
  EXPECT_EQ(second.item(2).col, 5);
  // Index 3 is one past the end: reading there answers a default cell instead of raising, and so
  // does a row with no cells.
  const cell_desc_t& unset = second.item(3);
  EXPECT_EQ(unset.kind, ck_empty);
  EXPECT_EQ(unset.style, 1);
  EXPECT_EQ(unset.value_type, oft_String);
  EXPECT_EQ(exp_row_t().item(0).kind, ck_empty);
}

}  // namespace
