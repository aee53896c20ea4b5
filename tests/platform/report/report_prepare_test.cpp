// Preparing a cross-tab report: horizontal pages, the sweep protocol of the
// print callbacks, the stop flag, variables and vertical page breaks.
#include <algorithm>
#include <cstdlib>

#include "platform/graphics/font_engine.h"
#include "platform/report/pdf_writer.h"

#include "tests/platform/report/report_fixture.h"

namespace {

// Prepares small cross-tab reports and checks where the cells land, in which order the callbacks
// fire and how pages break across and down. A test builds the layout, sets or wraps the callbacks,
// calls PrepareReport and then looks at the prepared pages or at the log the callbacks wrote.
// Wrappers that change a cell's size call the callback saved from FillCells first, so that their
// own value is the one that counts. Page lists and line wrapping are checked on their own, without
// a report.
struct TColumnCase {
  const char* name;
  std::vector<int> widths;
  // Must match the length of first_on_page, which is indexed once per page.
  int pages;
  std::vector<int> first_on_page;  // cross index that starts each page
};

// A failing case prints as its name.
void PrintTo(const TColumnCase& c, std::ostream* os) { *os << c.name; }

class ColumnBreakTest : public ReportTest, public ::testing::WithParamInterface<TColumnCase> {};

// L = 36, R = 720 on A4 portrait.
TEST_P(ColumnBreakTest, BreaksExactlyWhenTheRightEdgePassesR) {
  const TColumnCase& c = GetParam();
  Build(3, static_cast<int>(c.widths.size()));
  FillCells(c.widths);
  ASSERT_TRUE(report->PrepareReport());
  // One vertical page, so each horizontal page is one prepared page.
  ASSERT_EQ(report->PreparedPages().Count(), c.pages);
  // The page count was asserted above, so neither index can run past its end.
  for (int p = 0; p < c.pages; ++p) {
    const auto& page = report->PreparedPages()[p];
    const std::string first = "r0c" + std::to_string(c.first_on_page[static_cast<size_t>(p)]);
    auto hit = page.FindText(first);
    ASSERT_EQ(hit.size(), 1u) << "page " << p << " " << first;
    // Each page starts its columns at the left margin again instead of carrying on from the
    // previous page.
    EXPECT_EQ(hit[0]->Bounds.Left, 36);
    // Every cell of the page lies between the margins.
    for (const auto& box : page.Boxes) {
      if (box.Name == "cross_cell") {
        EXPECT_LE(box.Bounds.Right, 720) << box.Text();
      }
    }
  }
}

// A column moves on when its right edge passes 720. Three of 200 end at 636 and a fourth would end
// at 836, so columns 0-2 and 3-4 share pages. Two of 342 end exactly at 720 and stay together; one
// unit more gives 721 and a break. With 100, 300, 300 the third would end at 736, so it opens page
// 2, where the zero-width column and the one of 84 follow it and end at 420.
INSTANTIATE_TEST_SUITE_P(
    Widths, ColumnBreakTest,
    ::testing::Values(TColumnCase{"FiveOf200", {200, 200, 200, 200, 200}, 2, {0, 3}},
                      TColumnCase{"EndsExactlyAtR", {342, 342}, 1, {0}},
                      TColumnCase{"OneUnitPastR", {342, 343}, 2, {0, 1}},
                      TColumnCase{"ZeroWidthTakesNoSpace", {100, 300, 300, 0, 84}, 2, {0, 2}},
                      TColumnCase{
                          "EachWiderThanHalf", {400, 400, 400, 400, 400}, 5, {0, 1, 2, 3, 4}}),
    [](const ::testing::TestParamInfo<TColumnCase>& p) { return std::string(p.param.name); });

TEST_F(ReportTest, ThreeByFiveCellsLandOnTheirColumnsAndRows) {
  Build(3, 5);
  FillCells({200, 200, 200, 200, 200});
  ASSERT_TRUE(report->PrepareReport());
  ASSERT_EQ(report->PreparedPages().Count(), 2);
  const auto& p0 = report->PreparedPages()[0];
  const auto& p1 = report->PreparedPages()[1];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) {
      const auto& page = c < 3 ? p0 : p1;
      auto hit = page.FindText("r" + std::to_string(r) + "c" + std::to_string(c));
      ASSERT_EQ(hit.size(), 1u);
      // Three columns fit on a page, so positions repeat after three: column 4 is the second on
      // its page and starts at 236.
      EXPECT_EQ(hit[0]->Bounds.Left, 36 + 200 * (c % 3));
      EXPECT_EQ(hit[0]->Bounds.Width(), 200);
      EXPECT_EQ(hit[0]->FrameTyp, frAllSides);
    }
  // Rows stack below the title, each as high as the band.
  const int top0 = p0.FindText("r0c0")[0]->Bounds.Top;
  EXPECT_EQ(p0.FindText("r1c0")[0]->Bounds.Top, top0 + 20);
  EXPECT_EQ(p0.FindText("r2c0")[0]->Bounds.Top, top0 + 40);
  // Page-level objects repeat on every horizontal page, variables filled in.
  EXPECT_EQ(p0.FindBox("page_no")->Text(), "1");
  EXPECT_EQ(p1.FindBox("page_no")->Text(), "2");
  // The date depends on the day of the run, so the test asks only that the variable was replaced
  // by some text.
  EXPECT_NE(p1.FindBox("date_cell")->Text(), "[DATE]");
  EXPECT_FALSE(p1.FindBox("date_cell")->Text().empty());
}

// The log must read: begin, the five column widths, then for each record all its cells twice,
// first to measure and then to print, and last the end. Widths of 100 keep all columns on one
// page, and the three rows need no page break that would add further sweeps.
TEST_F(ReportTest, BeginDocFirstThenColumnsThenOneMeasureAndOnePrintSweepPerRecord) {
  Build(3, 5);
  FillCells({100, 100, 100, 100, 100});
  std::vector<std::string> raw_lines;
  report->OnBeginDoc = [this] { log.push_back("begin"); };
  report->OnEndDoc = [this] { log.push_back("end"); };
  // A copy of the callback from FillCells; the wrapper notes the text of the other objects and
  // then passes every call on.
  auto cells = report->OnBeforePrint;
  report->OnBeforePrint = [&](TStrings* memo, TfrView* view) {
    if (view->Name != "cross_cell") raw_lines.push_back(memo->Strings(0));
    cells(memo, view);
  };
  ASSERT_TRUE(report->PrepareReport());
  std::vector<std::string> expected = {"begin"};
  for (int c = 1; c <= 5; ++c) expected.push_back("column " + std::to_string(c));
  for (int r = 0; r < 3; ++r)
    for (int sweep = 0; sweep < 2; ++sweep)
      for (int c = 0; c < 5; ++c)
        expected.push_back("cell " + std::to_string(r) + "," + std::to_string(c));
  expected.push_back("end");
  EXPECT_EQ(log, expected);
  // The page-level objects see their variables raw.
  EXPECT_NE(std::find(raw_lines.begin(), raw_lines.end(), "[DATE]"), raw_lines.end());
  EXPECT_NE(std::find(raw_lines.begin(), raw_lines.end(), "[PAGE#]"), raw_lines.end());
}

// The callback overwrites text and width on the very object it is handed. If those changes stayed,
// the second call would see "changed/77" instead of the design values.
TEST_F(ReportTest, EachCallStartsFromTheObjectsOwnSettings) {
  Build(2, 2);
  std::vector<std::string> seen;
  report->OnBeforePrint = [&](TStrings* memo, TfrView* view) {
    if (view->Name != "cross_cell") return;
    seen.push_back(memo->Strings(0) + "/" + std::to_string(view->dx));
    memo->SetText("changed");
    view->dx = 77;
  };
  ASSERT_TRUE(report->PrepareReport());
  // Two rows by two columns, each cell visited once to measure and once to print.
  ASSERT_EQ(seen.size(), 8u);
  for (const auto& s : seen) EXPECT_EQ(s, "cross cell/5");
}

TEST_F(ReportTest, ARecordThatMovesToANewPageIsMeasuredAndPrintedAgainThere) {
  // Rows 200 high: four fit between the title and the footer of a page.
  Build(6, 2);
  FillCells({100, 100});
  // Logs each page number among the cell calls, so the log shows on which side of a page break a
  // sweep fell.
  report->OnProgress = [this](int n) { log.push_back("page " + std::to_string(n)); };
  auto cells = report->OnBeforePrint;
  report->OnBeforePrint = [&](TStrings* memo, TfrView* view) {
    cells(memo, view);
    if (view->Name == "cross_cell") view->dy = 200;
  };
  static_cast<TfrMemoView*>(report->Page(0)->FindObject("cross_cell"))->WordWrap = true;
  ASSERT_TRUE(report->PrepareReport());
  ASSERT_EQ(report->PreparedPages().Count(), 2);
  // Record 4 is the first of page 2: measure, then (after the page break)
  // measure and print again, cross indexes ascending in each sweep.
  std::vector<std::string> rec4;
  // rfind with position 0 tests whether the line begins with the prefix. Only record 4 and the
  // page marks are kept.
  for (const auto& line : log)
    if (line.rfind("cell 4,", 0) == 0 || line.rfind("page", 0) == 0) rec4.push_back(line);
  // Rows start at 56 and must end by 1013: four rows of 200 end at 856 and a fifth would end at
  // 1056. Record 4, counted from 0, is therefore measured on page 1, found too tall for the space
  // left, and handled afresh on page 2.
  EXPECT_EQ(rec4, (std::vector<std::string>{"page 1", "cell 4,0", "cell 4,1", "page 2", "cell 4,0",
                                            "cell 4,1", "cell 4,0", "cell 4,1"}));
  EXPECT_EQ(report->PreparedPages()[1].FindText("r4c0").size(), 1u);
  EXPECT_EQ(report->PreparedPages()[0].FindText("r4c0").size(), 0u);
  const auto* footer = report->PreparedPages()[1].FindBox("page_no");
  ASSERT_NE(footer, nullptr);
  EXPECT_EQ(footer->Text(), "2");
  // The footer rests on the bottom margin of 36, however far the rows reach.
  EXPECT_EQ(footer->Bounds.Bottom, report->Page(0)->PageHeight() - 36);
}

TEST_F(ReportTest, StopFlagFromProgressEndsEarlyAndEndDocStillFires) {
  Build(40, 1);
  FillCells({100});
  auto cells = report->OnBeforePrint;
  report->OnBeforePrint = [&](TStrings* memo, TfrView* view) {
    cells(memo, view);
    if (view->Name == "cross_cell") view->dy = 200;
  };
  static_cast<TfrMemoView*>(report->Page(0)->FindObject("cross_cell"))->WordWrap = true;
  // A full run first, to learn how many pages there are without a stop; the last check compares
  // against it.
  ASSERT_TRUE(report->PrepareReport());
  const int all = report->PreparedPages().Count();
  ASSERT_GT(all, 3);

  int ends = 0;
  report->OnEndDoc = [&] { ++ends; };
  // Raises the stop flag as page 3 is announced.
  report->OnProgress = [&](int n) {
    if (n == 3) report->Terminated = true;
  };
  EXPECT_FALSE(report->PrepareReport());
  // Only the two pages before the stop are kept; page 3, where the flag went up, is not among
  // them.
  EXPECT_EQ(report->PreparedPages().Count(), 2);
  EXPECT_EQ(ends, 1);
  // The next preparation starts with the flag down.
  report->OnProgress = nullptr;
  EXPECT_TRUE(report->PrepareReport());
  EXPECT_EQ(report->PreparedPages().Count(), all);
}

TEST_F(ReportTest, RefusesToPrepareWithoutGlobalStateOrDataSet) {
  Build(1, 1);
  frStopEngine();
  EXPECT_THROW(report->PrepareReport(), EReportError);
  // The engine runs again here, so the second refusal can come only from the band's data set name
  // no longer matching.
  frStartEngine();
  master_set->SetName("renamed");
  EXPECT_THROW(report->PrepareReport(), EReportError);
}

TEST_F(ReportTest, DoublePassRunsBeginDocTwiceAndKeepsOnePageSet) {
  Build(2, 2);
  FillCells({100, 100});
  int begins = 0;
  report->OnBeginDoc = [&] { ++begins; };
  report->DoublePass = true;
  ASSERT_TRUE(report->PrepareReport());
  // Both passes announce their beginning, but the pages of the first are dropped: two small rows
  // fill one page, and the count is 1 rather than 2.
  EXPECT_EQ(begins, 2);
  EXPECT_EQ(report->PreparedPages().Count(), 1);
}

// An empty list means all pages, blanks after a comma are accepted, and a range that runs past the
// last page is cut there: "3-5" of 4 pages gives 3 and 4.
TEST(PageListTest, ParsesListsAndRefusesMalformedOnes) {
  EXPECT_EQ(ParsePageList("", 3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ParsePageList("1, 3-5", 4), (std::vector<int>{1, 3, 4}));
  // Refused are page zero, letters, a range that runs backwards, an empty item, a missing start
  // and a number too large for an int.
  for (const char* bad : {"0", "a", "3-1", "1,,2", "-2", "99999999999"})
    EXPECT_THROW(ParsePageList(bad, 5), EReportError) << bad;
}

}  // namespace

namespace {

TEST_F(ReportTest, RichTextInTheTitleIsMeasuredAndPreparedParagraphByParagraph) {
  Build(2, 3);
  FillCells({100, 150, 100});
  TfrPage* page = report->Page(0);
  auto* cell = static_cast<TfrMemoView*>(page->FindObject("cross_cell"));
  cell->FillColor = clYellow;
  cell->Alignment = frRightAlign | frVCenter;
  auto* title = static_cast<TfrBandView*>(page->FindObject("report_title"));
  title->Stretched = true;
  page->FindObject("date_cell")->y = 1000;  // out of every band
  auto* rich = page->Add<TfrRichView>();
  rich->Name = "richedit_header";
  // The design height of 1 is far too small on purpose: the space taken must come from measuring
  // the text, which the stretched title band then follows.
  rich->x = title->x, rich->y = title->y, rich->dx = title->dx, rich->dy = 1;
  // RTF gives font sizes in half points, so fs40 is 20 points and fs20 is 10. Switching bold on
  // inside the first paragraph splits it into two boxes, "Sales " and "2026".
  rich->LoadRtf(
      "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs40 Sales \\b 2026\\b0\\par\\fs20 by region\\par}");
  const int height = rich->MeasureHeight(title->dx);
  EXPECT_GT(height, 30);
  ASSERT_TRUE(report->PrepareReport());
  const auto& p0 = report->PreparedPages()[0];
  auto first = p0.FindText("Sales ");
  auto bold = p0.FindText("2026");
  auto second = p0.FindText("by region");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(bold.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0]->FontSize, 20);
  EXPECT_TRUE(bold[0]->FontStyle.Contains(fsBold));
  // Runs of one paragraph join without a gap; the blank belongs to the first run.
  EXPECT_EQ(bold[0]->Bounds.Left, first[0]->Bounds.Right);
  EXPECT_EQ(second[0]->FontSize, 10);
  EXPECT_EQ(second[0]->Bounds.Top, first[0]->Bounds.Bottom);
  // The band grew to the height the rich edit measures; the rows follow it.
  EXPECT_EQ(p0.FindText("r0c0")[0]->Bounds.Top, first[0]->Bounds.Top + height);
  // With this environment variable set to a path, the pages are also saved there as a PDF to look
  // at; the checks do not depend on it.
  if (const char* shot = std::getenv("ZERVA_REPORT_SNAPSHOT"))
    SavePreparedPagesToPdf(report->PreparedPages(), shot);
}

}  // namespace

namespace {

// A4 portrait: rows fit between y = 56 (below the title) or 36 (later
// pages) and 1013 (above the footer).
TEST_F(ReportTest, RowsMoveToTheNextPageUnlessThePageHoldsNothingYet) {
  struct TCase {
    int row_height;
    std::vector<int> rows_per_page;
  };
  // Two rows of 478 end at 1012 and just fit. A row of 900 ends at 956, leaving no room for a
  // second. One of 970 would end at 1026 below the title but at 1006 on a later page, so page 1
  // stays without rows. One of 2000 fits nowhere, yet is placed once the page is empty, as moving
  // it on would never end.
  for (const TCase& c :
       {TCase{478, {2}}, TCase{900, {1, 1}}, TCase{970, {0, 1, 1}}, TCase{2000, {0, 1, 1}}}) {
    // Rebuilds the page and callbacks for each case, so no wrapper from the previous height
    // remains.
    Build(2, 1);
    FillCells({100});
    auto cells = report->OnBeforePrint;
    report->OnBeforePrint = [&](TStrings* memo, TfrView* view) {
      cells(memo, view);
      if (view->Name == "cross_cell") view->dy = c.row_height;
    };
    ASSERT_TRUE(report->PrepareReport());
    // There is a single column, so the number of texts containing "c0" on a page is its number of
    // rows. A page with only the title counts as 0.
    std::vector<int> rows;
    for (const auto& page : report->PreparedPages())
      rows.push_back(static_cast<int>(page.FindText("c0").size()));
    EXPECT_EQ(rows, c.rows_per_page) << c.row_height;
  }
}

}  // namespace

namespace {

TEST_F(ReportTest, SummaryFollowsTheLastRecord) {
  Build(3, 2);
  FillCells({100, 100});
  TfrPage* page = report->Page(0);
  auto* summary = page->Add<TfrBandView>(btReportSummary);
  summary->Name = "report_footer";
  // Band and text share the same top, which places the text inside the band. The 684 is the
  // printable width between the margins.
  summary->x = 36, summary->y = 140, summary->dx = 684, summary->dy = 20;
  auto* total = page->Add<TfrMemoView>();
  total->Name = "total";
  total->Memo.SetText("Grand total");
  total->x = 36, total->y = 140, total->dx = 200, total->dy = 20;
  ASSERT_TRUE(report->PrepareReport());
  ASSERT_EQ(report->PreparedPages().Count(), 1);
  const auto& p0 = report->PreparedPages()[0];
  const auto* box = p0.FindBox("total");
  ASSERT_NE(box, nullptr);
  // The summary starts right where the last row ends, whatever its design position of 140 says.
  EXPECT_EQ(box->Bounds.Top, p0.FindText("r2c0")[0]->Bounds.Bottom);
}

}  // namespace

namespace {

TEST(BoxLinesTest, WrapsAtBlanksAndInsideWordsWiderThanTheBox) {
  TfrPreparedBox box;
  // The gap applies on both sides, which is why the box widths below are the text width plus 4.
  box.GapX = 2;
  box.WordWrap = true;
  box.Lines = {"alpha beta gamma", "", "x"};
  // Takes the font from the box itself, so the widths measured here are those the wrapping works
  // with.
  TFontInstance& face = ResolveFont(BoxFontRequest(box));
  // Room for "alpha beta" but not for "alpha beta gamma".
  box.Bounds = Rect(0, 0, face.TextWidth("alpha beta") + 4, 20);
  // The blank at the break is dropped, so "gamma" starts its line cleanly, and an empty line in
  // the input stays a line of its own.
  EXPECT_EQ(BoxDisplayLines(box), (std::vector<AnsiString>{"alpha beta", "gamma", "", "x"}));
  // A word wider than the box is cut after the last character that fits,
  // always at least one.
  box.Lines = {"abcdef"};
  box.Bounds = Rect(0, 0, face.TextWidth("abc") + 4, 20);
  EXPECT_EQ(BoxDisplayLines(box), (std::vector<AnsiString>{"abc", "def"}));
  box.Bounds = Rect(0, 0, 1, 20);
  // A width of 1 is less than the two gaps together, so no character fits; each still gets its own
  // line, six in all. Without this minimum the wrapping could not advance.
  EXPECT_EQ(BoxDisplayLines(box).size(), 6u);
  box.WordWrap = false;
  EXPECT_EQ(BoxDisplayLines(box), box.Lines);
}

}  // namespace

namespace {

// Row 1 divides its width differently: two wide columns, the third takes
// no space; the other rows keep the widths of the first placement.
TEST_F(ReportTest, ColumnsPlacedPerRecordFollowTheRow) {
  Build(3, 3);
  FillCells({100, 100, 100});
  // Has the column widths asked for again with each record, instead of only once before the first.
  report->ColumnsPerRecord = true;
  report->OnPrintColumn = [this](int col, int& width) {
    log.push_back("column " + std::to_string(col));
    // Columns count from 1 here, so col < 3 means the first two; the cell callback below counts
    // from 0 and tests for less than 2. Both must give the same widths for a row.
    width = master_set->RecNo() == 1 ? (col < 3 ? 150 : 0) : 100;
  };
  auto cells = report->OnBeforePrint;
  report->OnBeforePrint = [&](TStrings* memo, TfrView* view) {
    cells(memo, view);
    if (view->Name == "cross_cell" && master_set->RecNo() == 1)
      view->dx = cross_set->RecNo() < 2 ? 150 : 0;
  };
  ASSERT_TRUE(report->PrepareReport());
  EXPECT_EQ(std::count(log.begin(), log.end(), "column 1"), 4);  // once, then per record
  const TfrPreparedPage& page = report->PreparedPages()[0];
  const TfrPreparedBox* b = nullptr;
  for (const TfrPreparedBox& box : page.Boxes)
    if (box.Text() == "r1c1") b = &box;
  ASSERT_NE(b, nullptr);
  // The second column starts after a first one of 150; with the widths of the other rows it would
  // start at 100.
  EXPECT_EQ(b->Bounds.Left, page.Margins.Left + 150);
  EXPECT_EQ(b->Bounds.Width(), 150);
  // A cell of zero width leaves no box in row 1, while row 2 is back to widths of 100 and shows
  // its third cell.
  EXPECT_TRUE(page.FindText("r1c2").empty());
  EXPECT_FALSE(page.FindText("r2c2").empty());
}

}  // namespace
