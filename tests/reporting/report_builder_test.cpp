// The report builder on small pivots: what lands on the prepared pages,
// the PDF read back, scaling, shrink-to-fit and failures.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>

#include "platform/graphics/font_engine.h"
#include "platform/report/pdf_writer.h"
#include "tests/platform/report/shell_tool.h"
#include "tests/reporting/print_fixture.h"

namespace {

using namespace print_test;

using shell_tool::have_tool;
using shell_tool::run;

int count_words(const std::string& text, const std::string& word) {
  const std::regex re("(^|[^A-Za-z0-9.])" + std::regex_replace(word, std::regex(R"([.])"), R"(\.)") +
                      "(?![A-Za-z0-9])");
  return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re),
                                        std::sregex_iterator()));
}

class ReportBuilderTest : public PrintTest {};

TEST_F(ReportBuilderTest, SmallPivotPrintsEveryCellTextOnce) {
  PivotGrid grid;
  grid.header = "Quarterly fruit";
  grid.footer = "Closing remark";
  ASSERT_TRUE(Run(grid));
  ASSERT_EQ(pages.Count(), 1);
  // Texts and how many cells show them.
  std::map<std::string, int> expected = {{"Region", 1}, {"Fruit", 1}, {"North", 1}, {"South", 1},
                                         {"Apples", 1}, {"Pears", 1}, {"Plums", 1}, {"Qty", 3},
                                         {"Amount", 3}};
  for (int f = 1; f <= 2; ++f)
    for (int h = 1; h <= 3; ++h)
      for (int v = 1; v <= 2; ++v) expected[std::to_string(f * 100 + h * 10 + v) + ".5"] = 1;
  std::map<std::string, int> seen;
  for (const std::string& t : CellTexts(0))
    if (!t.empty()) ++seen[t];
  EXPECT_EQ(seen, expected);
  EXPECT_NE(pages[0].FindBox("richedit_header"), nullptr);
  EXPECT_NE(pages[0].FindBox("richedit_footer"), nullptr);
  EXPECT_EQ(pages[0].FindBox("date_cell"), nullptr);
  ASSERT_NE(pages[0].FindBox("page_no"), nullptr);
  EXPECT_EQ(pages[0].FindBox("page_no")->Text(), "1");

  if (!have_tool("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  char dir[] = "/tmp/zerva_print_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string pdf = std::string(dir) + "/pivot.pdf";
  SavePreparedPagesToPdf(pages, pdf);
  const std::string text = run("pdftotext '" + pdf + "' -");
  std::remove(pdf.c_str());
  rmdir(dir);
  expected["Quarterly"] = 1;
  expected["remark"] = 1;
  for (const auto& [word, n] : expected) EXPECT_EQ(count_words(text, word), n) << word << "\n" << text;
}

// Sixty rows need two pages: the record that moves to the second page is
// measured again there and prints once, with its top line.
TEST_F(ReportBuilderTest, RowsOverVerticalPagesPrintOnce) {
  PivotGrid grid;
  grid.rows.clear();
  for (int i = 0; i < 60; ++i) grid.rows.push_back("Row" + std::to_string(i));
  ASSERT_TRUE(Run(grid));
  ASSERT_EQ(pages.Count(), 2);
  std::map<std::string, int> seen;
  for (int p = 0; p < 2; ++p)
    for (const std::string& t : CellTexts(p)) ++seen[t];
  for (const std::string& row : grid.rows) EXPECT_EQ(seen[row], 1) << row;
  const TfrPreparedBox* first = nullptr;
  for (const TfrPreparedBox& b : pages[1].Boxes)
    if (b.Name == "cross_cell" && (!first || b.Bounds.Top < first->Bounds.Top)) first = &b;
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->FrameTyp & frTop) << first->Text();
  EXPECT_EQ(first->FrameTyp, frAllSides) << first->Text();
}

// Margins come in hundredths of a millimetre, MarginTop stands for the left one.
TEST_F(ReportBuilderTest, MarginsReachTheEngineInItsUnits) {
  TZervaReportPageSettings page;
  page.set_margin(0, 2500);  // MarginTop
  page.set_margin(2, 1000);
  page.set_margin(3, 1013);  // 36.47 units
  page.set_margin(1, 1014);  // 36.50 units
  settings = page.record();
  PivotGrid grid;
  ASSERT_TRUE(Run(grid));
  EXPECT_EQ(pages[0].Margins.Left, 90);
  EXPECT_EQ(pages[0].Margins.Right, 36);
  EXPECT_EQ(pages[0].Margins.Bottom, 36);
  EXPECT_EQ(pages[0].Margins.Top, 37);
}

// Long members over three facts on a narrow page: a member whose columns
// reach the next page shows what fits there, left-aligned, and the rest on
// the next page.
TEST_F(ReportBuilderTest, CellSpanningAPageBreakIsSplitIntoFittingParts) {
  PivotGrid grid;
  grid.rows = {"Northern region of the land", "Southern region of the land"};
  grid.columns = {"Apples of the orchard", "Pears of the orchard"};
  grid.facts = {"x", "y", "z"};
  settings.psd.rtMargin = TRect{7000, 0, 7000, 0};  // 252 units each side
  ASSERT_TRUE(Run(grid));
  ASSERT_GE(pages.Count(), 2);
  int splits = 0;
  for (const std::string& member : grid.columns) {
    std::string joined;
    std::vector<const TfrPreparedBox*> parts;
    for (int p = 0; p < pages.Count(); ++p)
      for (const TfrPreparedBox& b : pages[p].Boxes)
        if (b.Name == "cross_cell" && !b.Text().empty() &&
            joined.size() + b.Text().size() <= member.size() &&
            member.compare(joined.size(), b.Text().size(), b.Text()) == 0) {
          joined += b.Text();
          parts.push_back(&b);
        }
    ASSERT_FALSE(parts.empty()) << member;
    EXPECT_EQ(member.rfind(joined, 0), 0u) << member;
    for (size_t i = 0; i < parts.size(); ++i) {
      const TfrPreparedBox& b = *parts[i];
      EXPECT_LE(ResolveFont(BoxFontRequest(b)).TextWidth(b.Text()), b.Bounds.Width()) << b.Text();
      EXPECT_EQ((b.FrameTyp & frLeft) != 0, i == 0) << b.Text();
      if (i > 0) {
        EXPECT_EQ(b.Alignment, frLeftAlign + frVCenter);
      }
    }
    if (parts.size() > 1) ++splits;
  }
  EXPECT_GT(splits, 0);
  // The container's row (the dimension title and its fillers) ends where
  // the other rows end, on every page.
  const int title_row = Cell(0, "Fruit")->Bounds.Top;
  for (int p = 0; p < pages.Count(); ++p) {
    int row_end = 0, other_end = 0;
    for (const TfrPreparedBox& b : pages[p].Boxes) {
      if (b.Name != "cross_cell") continue;
      (b.Bounds.Top == title_row ? row_end : other_end) =
          std::max(b.Bounds.Top == title_row ? row_end : other_end, b.Bounds.Right);
    }
    EXPECT_EQ(row_end, other_end) << p;
  }
}

// The empty corner over the title rows spans two rows: one box, its text
// in the first row, the top line only there and the bottom line only below.
TEST_F(ReportBuilderTest, TwoRowCellPrintsOneBox) {
  PivotGrid grid;
  ASSERT_TRUE(Run(grid));
  const TfrPreparedBox* fruit = Cell(0, "Fruit");
  const TfrPreparedBox* apples = Cell(0, "Apples");
  ASSERT_TRUE(fruit && apples);
  std::vector<const TfrPreparedBox*> corner;
  for (const TfrPreparedBox& b : pages[0].Boxes)
    if (b.Name == "cross_cell" && b.Bounds.Left == pages[0].Margins.Left &&
        (b.Bounds.Top == fruit->Bounds.Top || b.Bounds.Top == apples->Bounds.Top))
      corner.push_back(&b);
  ASSERT_EQ(corner.size(), 2u);
  EXPECT_EQ(corner[0]->FrameTyp, frLeft | frTop | frRight);
  EXPECT_EQ(corner[1]->FrameTyp, frLeft | frBottom | frRight);
  EXPECT_EQ(corner[0]->Bounds.Width(), corner[1]->Bounds.Width());
  EXPECT_EQ(corner[0]->Bounds.Bottom, corner[1]->Bounds.Top);
}

// Eighteen members need three pages at normal size; shrink-to-fit finds
// a scale that fits one, showing its progress while the preview is open.
TEST_F(ReportBuilderTest, ShrinkToFitEndsAtOnePageWidth) {
  PivotGrid grid;
  grid.columns.clear();
  for (int i = 0; i < 18; ++i) grid.columns.push_back("Member" + std::to_string(i));
  grid.style_at = [](int, int) {
    style_item_t s;
    s.format = "0.0";
    s.font_size = 8;
    return s;
  };
  ASSERT_TRUE(Run(grid));
  EXPECT_EQ(reporter->horizontal_pages(), 3);
  EXPECT_EQ(pages.Count(), 3);

  settings.FitToPage = true;
  ASSERT_TRUE(Run(grid));
  EXPECT_EQ(reporter->horizontal_pages(), 1);
  EXPECT_EQ(pages.Count(), 1);
  EXPECT_TRUE(reporter->scale().fit);
  EXPECT_EQ(reporter->scale().M, 40);
  EXPECT_TRUE(headless::message_boxes().empty());
  EXPECT_TRUE(statuses.empty());  // no preview while the first build runs

  settings.FitToPage = false;
  preview_action = [](ZFastReport* report) {
    report->OnRebuildReport(0, poPortrait, 9, TPoint{2100, 2970}, TRect{0, 0, 0, 0}, 7, true,
                            nullptr);
  };
  ASSERT_TRUE(Run(grid));
  ASSERT_GE(statuses.size(), 4u);
  EXPECT_EQ(statuses[0], "Trying to shrink report to fit one page width: Checking source report");
  EXPECT_EQ(statuses[1], "Trying to shrink report to fit one page width: Checking smallest report width");
  EXPECT_EQ(statuses[2],
            "Trying to shrink report to fit one page width: Searching for optimal report. Processed 15%");
  EXPECT_EQ(statuses.back(), "");
  EXPECT_EQ(pages.Count(), 1);
}

TEST_F(ReportBuilderTest, ShrinkThatCannotFitWarns) {
  PivotGrid grid;
  grid.columns.clear();
  for (int i = 0; i < 400; ++i) grid.columns.push_back("M" + std::to_string(i));
  settings.FitToPage = true;
  ASSERT_TRUE(Run(grid, false));
  EXPECT_GE(reporter->horizontal_pages(), 2);
  ASSERT_EQ(headless::message_boxes().size(), 1u);
  EXPECT_EQ(headless::message_boxes()[0].Text, "Can't shrink report to fit one page width");
  EXPECT_EQ(headless::message_boxes()[0].Caption, "Print preview");
}

TEST_F(ReportBuilderTest, FontSizeZeroPrintsWithoutAScale) {
  PivotGrid grid;
  grid.style_at = [](int c, int) {
    style_item_t s;
    s.font_size = c == 0 ? 0 : 9 + c;
    return s;
  };
  settings.FitToPage = true;
  ASSERT_TRUE(Run(grid));
  EXPECT_EQ(reporter->scale().M, 1);
  EXPECT_EQ(pages.Count(), 1);
}

TEST_F(ReportBuilderTest, ModelWithoutRowsReportsNothing) {
  fr_export_t empty(true, "c", nullptr, &settings);
  data_table_t table(0);
  style_list_t styles;
  styles.add_empty();
  EXPECT_FALSE(empty.export_data({&table, &styles, nullptr}));
  data_table_t one(1);
  const style_list_t none;
  EXPECT_FALSE(empty.export_data({&one, &none, nullptr}));
  EXPECT_EQ(frGlobals, nullptr);
}

}  // namespace
