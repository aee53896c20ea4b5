// Opens an HTML and a spreadsheet-HTML export of a small pivot table in a
// real browser (headless chromium) and reads the parsed page back: every
// cell text stands in its place, spans survive, numbers travel in x:num.
// Skips, saying so, where chromium is not installed. With
// ZERVA_EXPORT_SHOTS=<folder> it also leaves the pages and their
// screenshots there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "components/export/file_report.h"
#include "components/export/xls_report.h"
#include "fake_grid.h"
#include "headless_chromium.h"
#include "temp_folder.h"

namespace {

using namespace export_test;

// Region (North, South) and Product (a, b) on the rows, Year on the columns.
struct PivotGrid : FakeGrid {
  // Title, header and footer hold markup characters (<, >, &, quotes) and a dash beyond ASCII, and
  // the header is RTF. The page therefore has to escape its texts and turn RTF into plain text,
  // "Quarterly report".
  PivotGrid() {
    title = "Sales <2026> \u2014 Region & Year";
    header = "{\\rtf1 {\\b Quarterly} report}";
    footer = "Made by \"export\"";
    // On the columns s is 0 or 1. On the rows it picks from both arrays, 0 to 4; entry 2 stays
    // blank because pivot_table puts a totals cell in that row. Rows 5 and 6 are totals as well
    // and have no entry, so they must not be given a member cell.
    member_of = [](TDimAxis axis, int s, int level) -> AnsiString {
      if (axis == da_horizontal) return s == 0 ? "2025" : "2026";
      static const char* regions[] = {"North", "North", "", "South", "South"};
      static const char* products[] = {"a", "b", "", "a", "b"};
      return level == 0 ? regions[s] : products[s];
    };
    // Each value names its own place: column 2 of row 3 gives 3 * 100 + 2 + 0.5 = 302.5, so a
    // swapped or shifted cell shows up as a wrong number. Status 7 at column 1, row 4 makes that
    // cell show "#S7" instead.
    value_of = [](int c, int r) {
      return exp_cell_value_t{r * 100 + c + 0.5, r == 4 && c == 1 ? 7 : 0};
    };
  }
  AnsiString dim_title(TDimAxis axis, int level) const override {
    return axis == da_horizontal ? "Year" : level == 0 ? "Region" : "Product";
  }
};

// The model is five columns wide: two for Region and Product, two years and the totals. A row
// lists only the cells that begin in it, so places covered by a row span from above are left out:
// "North" spans three rows, and the next two rows start at Product. The nested Year title lies
// inside the container and adds no width, 2 + 3 = 5.
data_table_t pivot_table() {
  const auto total = [](int span) { return cell(ck_totals, 0, 0, span, 1, 2); };
  const auto row_of = [](std::vector<cell_desc_t> lead, int r) {
    for (int c = 0; c < 3; ++c) {
      lead.push_back(data(c, r));
      // The place has to agree with the one to which value_of gives a status.
      if (r == 4 && c == 1) lead.back().value_type = oft_String;  // shows a status text
    }
    return lead;
  };
  const auto vertical = [](int level, int s, int rows) {
    return cell(ck_vertical_value, level, s, 1, rows, 2);
  };
  return table({
      {cell(ck_header, 0, 0, 5, 1, 5)},
      {cell(ck_title, 0, 0, 5, 1, 4)},
      {cell(ck_empty, 0, 0, 2, 1, 0), cell(ck_container, 0, 0, 3, 1, 1),
       cell(ck_dim_title, da_horizontal, 0, 1, 1, 1, 1)},
      {cell(ck_dim_title, da_vertical, 0, 1, 1, 1), cell(ck_dim_title, da_vertical, 1, 1, 1, 1),
       cell(ck_horizontal_value, 0, 0), cell(ck_horizontal_value, 1, 0), total(1)},
      row_of({vertical(0, 0, 3), vertical(1, 0, 1)}, 0),
      row_of({vertical(1, 1, 1)}, 1),
      row_of({total(1)}, 2),
      row_of({vertical(0, 3, 3), vertical(1, 3, 1)}, 3),
      row_of({vertical(1, 4, 1)}, 4),
      row_of({total(1)}, 5),
      row_of({total(2)}, 6),
      {cell(ck_footer, 0, 0, 5, 1, 6)},
  });
}

// The indexes match the style numbers of the cells above: 1 for the container and dimension
// titles, 2 for members and totals, 4 for the title. The format of style 7 is what turns 0.5 into
// "0.50" in the expected texts.
style_list_t pivot_styles() {
  style_list_t list = styles();
  list.items[1].bk_color = 0xE0E0E0;
  list.items[2].bk_color = 0xF0E8E0;
  list.items[2].font_style = exp_fsBold;
  list.items[4].font_size = 14;
  list.items[4].alignment = exp_taCenter;
  list.items[7].format = "#,##0.00";
  return list;
}

class BrowserRender : public testing::Test {
 protected:
  void SetUp() override {
    if (chromium_path().empty())
      GTEST_SKIP() << "chromium is not installed: the browser check is skipped";
  }
  // Called last in a test: a failed ASSERT leaves the test before it, while failed EXPECT checks
  // still let the pictures be taken. The target folder has to exist, as copy_file creates none;
  // page.html ends up there beside page.html.png.
  void shoot(const std::string& page) {
    const char* shots = std::getenv("ZERVA_EXPORT_SHOTS");
    if (shots == nullptr) return;
    const std::filesystem::path to = shots;
    const std::string name = std::filesystem::path(page).filename();
    std::filesystem::copy_file(page, to / name, std::filesystem::copy_options::overwrite_existing);
    chromium(
        "--window-size=900,560 --screenshot=" + (to / (name + ".png")).string() + " file://" + page,
        folder.file("profile"));
  }
  TempFolder folder;
  PivotGrid grid;
  data_table_t model = pivot_table();
  style_list_t list = pivot_styles();
};

TEST_F(BrowserRender, HtmlPageShowsEveryCellTextInItsPlace) {
  const std::string page = folder.file("page.html");
  TFileHTMLReport<TZervaHTMLReport> report(page, "");
  report.title = grid.title;
  ASSERT_TRUE(report.export_data({&model, &list, &grid}));
  const std::string dom = chromium("--dump-dom file://" + page, folder.file("profile"));
  ASSERT_FALSE(dom.empty()) << "chromium printed nothing";
  // The dump is written by the browser from the page it parsed, so the entities are its own; a
  // match means that the parsed title is the raw text with its <, > and &.
  EXPECT_NE(dom.find("<title>Sales &lt;2026&gt; \u2014 Region &amp; Year</title>"),
            std::string::npos);

  const std::vector<std::string> expected = {"Quarterly report",
                                             "Sales <2026> \u2014 Region & Year",
                                             "",
                                             "",
                                             "Year",
                                             "Region",
                                             "Product",
                                             "2025",
                                             "2026",
                                             "Totals",
                                             "North",
                                             "a",
                                             "0.50",
                                             "1.50",
                                             "2.50",
                                             "b",
                                             "100.50",
                                             "101.50",
                                             "102.50",
                                             "Totals",
                                             "200.50",
                                             "201.50",
                                             "202.50",
                                             "South",
                                             "a",
                                             "300.50",
                                             "301.50",
                                             "302.50",
                                             "b",
                                             "400.50",
                                             "#S7",
                                             "402.50",
                                             "Totals",
                                             "500.50",
                                             "501.50",
                                             "502.50",
                                             "Totals",
                                             "600.50",
                                             "601.50",
                                             "602.50",
                                             "Made by \"export\""};
  const std::vector<Td> cells = cells_of(dom);
  // ASSERT, since the loop and the fixed indexes below would otherwise read outside the vectors.
  ASSERT_EQ(cells.size(), expected.size());
  for (size_t k = 0; k < cells.size(); ++k) EXPECT_EQ(cells[k].text, expected[k]) << "cell " << k;
  // Cells count in document order, a container before its nested cells: 10 is North, 36 the label
  // of the grand total, 3 the container over the years and totals.
  EXPECT_NE(cells[10].attributes.find("rowspan=\"3\""), std::string::npos);
  EXPECT_NE(cells[36].attributes.find("colspan=\"2\""), std::string::npos);
  EXPECT_NE(cells[3].attributes.find("colspan=\"3\""), std::string::npos);
  shoot(page);
}

TEST_F(BrowserRender, SpreadsheetPageCarriesNumbersInAttributes) {
  const std::string page = folder.file("sheet.html");
  TFileHTMLReport<TZervaXLSReport> report(page, "");
  report.title = grid.title;
  ASSERT_TRUE(report.export_data({&model, &list, &grid}));
  const std::string dom = chromium("--dump-dom file://" + page, folder.file("profile"));
  ASSERT_FALSE(dom.empty()) << "chromium printed nothing";
  const std::vector<Td> cells = cells_of(dom);
  ASSERT_EQ(cells.size(), 41u);
  // Cell 12 is the value for North, a, 2025. Its visible text is empty, the number stands in the
  // attribute with six decimals, and the class name carries style number 7.
  EXPECT_EQ(cells[12].text, "");
  EXPECT_NE(cells[12].attributes.find("class=\"kvcs7_dbl\""), std::string::npos);
  EXPECT_NE(cells[12].attributes.find("x:num=\"0.500000\""), std::string::npos);
  EXPECT_EQ(cells[30].text, "#S7") << "a status text stays text";
  EXPECT_EQ(cells[10].text, "North");
  shoot(page);
}

}  // namespace
