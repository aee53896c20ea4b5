// The pivot grid's export over the bundled sample: the HTML page read back
// in a real browser (headless chromium) shows every text of the grid in its
// place, the file reporters by type, a failed export keeping the earlier
// file, and the diagnostic window opened by its key chord. With
// ZERVA_EXPORT_SHOTS=<folder> the page and its screenshot are left there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "components/export/statistic_form.h"
#include "components/export/zerva_reporter.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/grid/pivot_grid/grid_data_area.h"
#include "components/views/view_cell.h"
#include "platform/classes/strings.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/win_const.h"
#include "sample_grid.h"
#include "tests/components/export/headless_chromium.h"
#include "tests/components/export/temp_folder.h"
#include "tests/support/killed_midway.h"

namespace {

using export_test::TempFolder;

// Fixture that works out the cell texts of the exported page from the grid's own view, so the page
// is checked against the view's members and values and not against a typed-in copy. The tests also
// compare the folder's full list of names, which relies on the folder starting empty for each
// test.
class GridReportTest : public SampleGridTest {
 protected:
  // The texts a reader of the page sees, in document order: the title,
  // the band (corner, container, horizontal titles), the vertical titles,
  // the horizontal members, then per row its vertical members and values.
  std::vector<std::string> expected_page() const {
    // Six fixed texts come before the horizontal members; the cell indexes 9, 10 and 11 used in
    // the tests depend on that count.
    std::vector<std::string> out = {"Sales by region & salesman", "", "", "Year", "Region", "Salesman"};
    TViewAxis* h = grid->get_view()->get_horizontal_axis();
    TViewAxis* v = grid->get_view()->get_vertical_axis();
    // A negative drill-down level marks the total column, which has no member of its own to name.
    for (int s = 0; s < h->get_length(); ++s)
      out.push_back(TViewAxisSection(h, s).get_drill_down_level() < 0 ? "Totals" : member(da_horizontal, s, 0));
    for (int s = 0; s < v->get_length(); ++s) {
      const TViewAxisSection section(v, s);
      const int level = section.get_drill_down_level();
      // A region spans its rows, so its text appears once, at the first row of the run. A
      // coincidence below 1 with the section above means that the region itself differs; the first
      // row has no section above and is tested separately.
      if (level == 1 && (s == 0 || TViewAxisSection(v, s - 1).Coincidence(section) < 1))
        out.push_back(member(da_vertical, s, 0));
      // Level 1 is a salesman's row. A region's total row sits under the region's spanning cell
      // and adds just "Totals", as the grand total row does.
      out.push_back(level == 1 ? member(da_vertical, s, 1) : "Totals");
      for (int c = 0; c < h->get_length(); ++c) out.push_back(text(c, s));
    }
    // The footer must stay last and match the text the HTML test sets: the spreadsheet test drops
    // it by expecting one cell fewer.
    out.push_back("Made <by> \"export\" & co");
    return out;
  }

  TempFolder folder;
};

TEST_F(GridReportTest, HtmlPageInBrowserShowsTheGridsTextsInPlace) {
  if (export_test::chromium_path().empty()) GTEST_SKIP() << "chromium is not installed: the browser check is skipped";
  // The angle brackets, quotes and ampersand make the comparison fail if the export does not
  // escape them, since the browser would then read <by> as a tag.
  grid->get_footer()->get_text()->SetText("Made <by> \"export\" & co");
  const std::string page = folder.file("sales.html");
  ASSERT_EQ(grid->Report(page.c_str(), "", rtHTML), 1);

  // The dump is the document as the browser parsed it, so broken markup shows up as missing or
  // moved cells. The browser's profile goes into the test's folder too.
  const std::string dom = export_test::chromium("--dump-dom file://" + page, folder.file("profile"));
  ASSERT_FALSE(dom.empty()) << "chromium printed nothing";
  const std::vector<std::string> expected = expected_page();
  const std::vector<export_test::Td> cells = export_test::cells_of(dom);
  // This has to stop the test on a mismatch, because the loop below indexes both lists by the same
  // k.
  ASSERT_EQ(cells.size(), expected.size());
  for (size_t k = 0; k < cells.size(); ++k) EXPECT_EQ(cells[k].text, expected[k]) << "cell " << k;

  // The first row is East / Ada; its values are the sums of the file.
  EXPECT_EQ(cells[9].text, "East");
  // Position 9 comes from six fixed texts plus three horizontal members, two years and their
  // total. The first row therefore starts with its region at 9, its salesman at 10 and its first
  // value at 11.
  EXPECT_NE(cells[9].attributes.find("rowspan=\"9\""), std::string::npos) << "8 salesmen and the total";
  EXPECT_EQ(cells[10].text, "Ada");
  // Builds the record filter for one year, so that each year's column can be summed straight from
  // the sample records, independently of the cube.
  const auto east_ada = [](const char* year) {
    return [year](const SampleRecord& r) { return r.region == "East" && r.salesman == "Ada" && r.year == year; };
  };
  EXPECT_NEAR(value(0, 0), sum(east_ada("2024")), 1e-6);
  EXPECT_NEAR(value(1, 0), sum(east_ada("2025")), 1e-6);
  // Column 2 is the total over the years, so its filter leaves the year out.
  EXPECT_NEAR(value(2, 0), sum([](const SampleRecord& r) { return r.region == "East" && r.salesman == "Ada"; }),
              1e-6);

  if (const char* shots = std::getenv("ZERVA_EXPORT_SHOTS")) {
    // The folder has to exist already: copy_file throws when it cannot create the target.
    const std::filesystem::path to = shots;
    std::filesystem::copy_file(page, to / "sample_grid.html", std::filesystem::copy_options::overwrite_existing);
    export_test::chromium("--window-size=700,1100 --screenshot=" + (to / "sample_grid.html.png").string() +
                              " file://" + page,
                          folder.file("profile"));
  }
}

TEST_F(GridReportTest, SpreadsheetPageInBrowserCarriesTheValuesAsNumbers) {
  if (export_test::chromium_path().empty()) GTEST_SKIP() << "chromium is not installed: the browser check is skipped";
  const std::string page = folder.file("sales_xls.html");  // an .xls name would be a download
  ASSERT_EQ(grid->Report(page.c_str(), "", rtXLS), 1);
  const std::string dom = export_test::chromium("--dump-dom file://" + page, folder.file("profile"));
  ASSERT_FALSE(dom.empty()) << "chromium printed nothing";
  const std::vector<std::string> expected = expected_page();
  const std::vector<export_test::Td> cells = export_test::cells_of(dom);
  ASSERT_EQ(cells.size(), expected.size() - 1) << "no footer";
  EXPECT_EQ(cells[9].text, "East");
  EXPECT_EQ(cells[10].text, "Ada");
  char number[64];
  // %f writes six decimals, so a value of 1234.5 is looked for as x:num="1234.500000". The number
  // is searched in the attributes of cell 11, the first value of the first row, and not in its
  // displayed text.
  std::snprintf(number, sizeof number, "x:num=\"%f\"", value(0, 0));
  EXPECT_NE(cells[11].attributes.find(number), std::string::npos) << cells[11].attributes;
  if (const char* shots = std::getenv("ZERVA_EXPORT_SHOTS"))
    std::filesystem::copy_file(page, std::filesystem::path(shots) / "sample_grid.xls.html",
                               std::filesystem::copy_options::overwrite_existing);
}

TEST_F(GridReportTest, FileReportersByType) {
  const struct {
    TOLAPReportType type;
    const char* name;
    const char* expected;  // a piece of the file
  } cases[] = {
      {rtHTML, "a.html", "<TD ROWSPAN=9"},
      {rtXLS, "a.xls", "x:num"},
      {rtText, "a.txt", "Salesman"},
      {rtCSV, "a.csv", "Region;Salesman"},
  };
  for (const auto& c : cases) {
    const std::string path = folder.file(c.name);
    ASSERT_EQ(grid->Report(path.c_str(), "", c.type), 1) << c.name;
    const std::string written = export_test::read_file(path);
    EXPECT_NE(written.find(c.expected), std::string::npos) << c.name;
    EXPECT_NE(written.find("Ada"), std::string::npos) << c.name;
  }
  // A type outside the four above gives 0 and, as the list of names below shows, leaves no b.txt
  // behind.
  EXPECT_EQ(grid->Report(folder.file("b.txt").c_str(), "", static_cast<TOLAPReportType>(7)), 0);
  EXPECT_EQ(grid->Report(nullptr), 0);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"a.csv", "a.html", "a.txt", "a.xls"}));
}

TEST_F(GridReportTest, FailedExportKeepsTheEarlierFile) {
  const std::string path = folder.file("kept.csv");
  export_test::write_file(path, "earlier");
  // An inactive grid makes Report throw instead of returning 0; the checks after it show that
  // neither the old content nor the folder has changed.
  grid->set_active(false);
  EXPECT_THROW(grid->Report(path.c_str(), "", rtCSV), EOLAPStateError);
  EXPECT_EQ(export_test::read_file(path), "earlier");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"kept.csv"});
}

// Where the file system has no unnamed files, a report killed midway leaves
// its temporary, and the next report to the file removes it.
TEST_F(GridReportTest, TheTemporaryOfAKilledReportGoesWithTheNextReport) {
  // Has to live for the whole test, as both the killed report and the one that cleans up must run
  // under it.
  test_support::WithoutUnnamedFiles file_system;
  const struct {
    TOLAPReportType type;
    const char* name;
  } cases[] = {{rtHTML, "a.html"}, {rtXLS, "a.xls"}, {rtText, "a.txt"}, {rtCSV, "a.csv"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.file(c.name);
    ASSERT_EQ(grid->Report(path.c_str(), "", c.type), 1);
    // The complete report serves twice: its size places the kill halfway, and its content is what
    // the repeated report must reproduce.
    const std::string whole = export_test::read_file(path);
    export_test::write_file(path, "earlier");
    EXPECT_TRUE(test_support::killed_midway(whole.size() / 2,
                                            [&] { grid->Report(path.c_str(), "", c.type); }));
    EXPECT_EQ(export_test::read_file(path), "earlier");
    // Two names are the earlier file and the temporary; one name would mean that the kill left
    // nothing to clean up.
    EXPECT_EQ(folder.names().size(), 2u) << "the killed report's temporary";
    ASSERT_EQ(grid->Report(path.c_str(), "", c.type), 1);
    EXPECT_EQ(export_test::read_file(path), whole);
    EXPECT_EQ(folder.names(), std::vector<std::string>{c.name});
    // Empties the folder for the next type, whose count of two names would otherwise include this
    // file.
    std::filesystem::remove(path);
  }
}

TEST_F(GridReportTest, KeyChordOpensTheDiagnosticWindowOnAnActiveView) {
  int opened = 0;
  // The handler answers in place of a user and holds a reference to the local counter, so it must
  // be removed by reset_dialogs before the test returns.
  headless::set_modal_handler([&](TWinControl* window) {
    if (dynamic_cast<TStatisticForm*>(window)) ++opened;
    return mrOk;
  });
  grid->data_area()->SetFocus();
  pump();
  // Alt and the Windows key are held while F12 is pressed, then released in reverse order so that
  // no modifier stays down for the next step. Pumping lets posted messages run before the counter
  // is read.
  const auto chord = [] {
    headless::key_down(VK_MENU);
    headless::key_down(VK_LWIN);
    headless::press_key(VK_F12);
    headless::key_up(VK_LWIN);
    headless::key_up(VK_MENU);
    pump();
  };
  chord();
  EXPECT_EQ(opened, 1);
  headless::press_key(VK_F12, {ssAlt});  // without the Windows key
  pump();
  EXPECT_EQ(opened, 1);
  grid->set_active(false);
  // Focus moves to the grid itself, so the chord still reaches it when the view is inactive and
  // the unchanged count is due to the view's state.
  grid->SetFocus();
  pump();
  chord();
  EXPECT_EQ(opened, 1) << "not on an inactive view";
  headless::reset_dialogs();
}

}  // namespace
