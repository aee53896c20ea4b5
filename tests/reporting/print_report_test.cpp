// The package's start-up and messages, the engine guard and the print
// component end to end.
#include "reporting/print_report.h"

#include <algorithm>

#include "components/foundation/forms/data_loader.h"
#include "components/foundation/zerva_exceptions.h"
#include "components/cube/cube_fact.h"
#include "components/cube/zerva_cube.h"
#include "components/grid/pivot_grid/grid_view.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/slice_dims.h"
#include "components/views/view_facts.h"
#include "components/views/zerva_slice.h"
#include "platform/controls/custom_control.h"
#include "reporting/report_message_table.h"
#include "tests/reporting/print_fixture.h"

namespace {

using namespace print_test;

// Adds a heap-allocated grid component and the print component under test to the shared fixture.
// Neither has an owner, so the fixture releases both itself. A test still has to attach the grid
// with set_grid, which leaves the state without a grid open to testing.
class PrintReportTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    grid = new TPrintableGrid(nullptr);
    component = std::make_unique<TZervaPrintReport>(nullptr);
  }
  void TearDown() override {
    // The print component goes first, while the grid it may refer to still exists, and both go
    // before the base class ends the package. FreeAndNil accepts the null left by a test that has
    // already freed the grid.
    component.reset();
    FreeAndNil(grid);
    PrintTest::TearDown();
  }
  TPrintableGrid* grid = nullptr;
  std::unique_ptr<TZervaPrintReport> component;
};

TEST_F(PrintReportTest, MessagesFollowTheLanguageAndFallBackToEnglish) {
  EXPECT_EQ(Zervacube::LocalizeTextMessage(8521), "Report preview");
  // The argument array fills the placeholder of message 8547, so the 3 ends up in "Preparing page
  // 3".
  const TVarRec args[] = {3};
  EXPECT_EQ(Zervacube::FormatTextMessage(8547, args, 0), "Preparing page 3");
  Zervacube::SetMessageLanguage("DE");
  EXPECT_EQ(Zervacube::LocalizeTextMessage(8521), "Berichtsvorschau");
  EXPECT_EQ(Zervacube::LocalizeTextMessage(kPrintPreviewTerm, ""), "Druckvorschau");
  EXPECT_EQ(Zervacube::LocalizeTextMessage(8522).substr(0, 9), "Text Only");  // not in the pack
  EXPECT_EQ(Zervacube::LocalizeTextMessage(8593), "No ZervaGrid defined for printing report.");
  // Portuguese yields English for the numbered messages and for the print preview term alike, so
  // an unsupported language never leaves a text empty here.
  Zervacube::SetMessageLanguage("PT");
  EXPECT_EQ(Zervacube::LocalizeTextMessage(8521), "Report preview");
  EXPECT_EQ(Zervacube::LocalizeTextMessage(kPrintPreviewTerm, ""), "Print preview");
  EXPECT_EQ(Zervacube::LocalizeTextMessage(8546), "Can't shrink report to fit one page width");
  Zervacube::SetMessageLanguage("EN");
}

TEST_F(PrintReportTest, StartsNestAndLeaveNothingBehind) {
  EXPECT_EQ(frGlobals, nullptr);  // the guard took the engine's state
  // The fixture's scope already holds one start. This pair goes to two and back to one, so the
  // package must still count as started afterwards.
  StartReportPackage();
  EndReportPackage();
  EXPECT_TRUE(ReportPackageStarted());
  const char* const forms[] = {"TZPreviewForm", "TfrmTXTExport", "TfrmCSVExport", "TReportProgressForm",
                               "TfrmPreviewSearch"};
  // Form storages are registered by the start and must be found by name. The same list is checked
  // again after the last end, when each lookup has to give null.
  for (const char* form : forms) EXPECT_NE(Zervautils::data_loader()->get_storage(form), nullptr) << form;
  package.reset();
  EXPECT_FALSE(ReportPackageStarted());
  EXPECT_EQ(Zervacube::GetTextMessages("ZervaReport"), nullptr);
  for (const char* form : forms) EXPECT_EQ(Zervautils::data_loader()->get_storage(form), nullptr) << form;
  EndReportPackage();  // unmatched: nothing happens
  package = std::make_unique<TReportPackageScope>();
  // The new scope registers the messages again, which shows that a complete stop can be followed
  // by another start. It also gives TearDown a package to end.
  EXPECT_NE(Zervacube::GetTextMessages("ZervaReport"), nullptr);
}

// An application that made the engine's global object of its own class:
// the package refuses to start.
struct TAppGlobals : TfrGlobals {};

TEST_F(PrintReportTest, ForeignEngineStateStopsTheStart) {
  package.reset();
  // The fixture's package has to be ended before this point, because the engine state is examined
  // when a start really happens, not when it is nested. The object's class derives from
  // TfrGlobals, which is enough to be refused.
  TAppGlobals* own = new TAppGlobals();
  frGlobals = own;
  try {
    StartReportPackage();
    FAIL() << "started";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.Message).find("Error in FastReport crash guard!"), std::string::npos);
  }
  // A refused start must leave nothing half done: no started state, no registered messages, and
  // the application's object still in place and still owned by the application.
  EXPECT_FALSE(ReportPackageStarted());
  EXPECT_EQ(Zervacube::GetTextMessages("ZervaReport"), nullptr);
  EXPECT_EQ(frGlobals, own);
  // The global is cleared before the object is deleted, so the package start below finds neither a
  // foreign object nor a dangling pointer.
  frGlobals = nullptr;
  delete own;
  package = std::make_unique<TReportPackageScope>();
}

TEST_F(PrintReportTest, GuardCountsUsers) {
  // Two users are counted, so the first release keeps the engine's globals and the second removes
  // them. The third release finds the count at 0 and must leave it there instead of going to -1.
  init_fastreport();
  init_fastreport();
  EXPECT_NE(frGlobals, nullptr);
  deinit_fastreport();
  EXPECT_NE(frGlobals, nullptr);
  deinit_fastreport();
  EXPECT_EQ(frGlobals, nullptr);
  deinit_fastreport();
  EXPECT_EQ(fastreport_users(), 0);
}

TEST_F(PrintReportTest, NewComponentDefaults) {
  EXPECT_EQ(component->Caption(), "Report preview");
  // The caption needs storing only when it differs from the default of the current language.
  // "Report preview" is the default in English, but not once the language is German.
  EXPECT_FALSE(component->store_caption());
  EXPECT_TRUE(component->get_show_preview());
  Zervacube::SetMessageLanguage("DE");
  EXPECT_TRUE(component->store_caption());  // an older component's English caption
  Zervacube::SetMessageLanguage("EN");
  // The print component is itself a TComponent but not a printable grid, so being a component is
  // not enough to be accepted.
  EXPECT_THROW(component->set_grid(component.get()), EComponentError);
  component->set_grid(grid);
  EXPECT_EQ(component->get_grid(), grid);
  // Destroying the grid must clear the component's reference to it, otherwise a later Print would
  // use freed memory.
  FreeAndNil(grid);
  EXPECT_EQ(component->get_grid(), nullptr);
}

TEST_F(PrintReportTest, PrintWithoutAGridRaises) {
  try {
    component->Print();
    FAIL();
  } catch (const EOLAPComponentError& e) {
    EXPECT_EQ(std::string(e.Message), "No ZervaGrid defined for printing report.");
  }
}

// Without the preview the report goes to the print dialog; a job written as
// PDF shows the grid. Cancelling the dialog still answers 1.
TEST_F(PrintReportTest, PrintThroughThePrintDialog) {
  component->set_grid(grid);
  component->set_show_preview(false);
  // The handler answers the modal dialog in place of a user. mrOk lets the job through with page
  // 1, while mrCancel below must leave the job count at 1.
  headless::set_modal_handler([](TWinControl*) { return mrOk; });
  EXPECT_EQ(component->Print(), 1);
  ASSERT_EQ(headless::print_jobs().size(), 1u);
  EXPECT_EQ(headless::print_jobs()[0].Pages, (std::vector<int>{1}));
  headless::set_modal_handler([](TWinControl*) { return mrCancel; });
  EXPECT_EQ(component->Print(), 1);
  EXPECT_EQ(headless::print_jobs().size(), 1u);
  EXPECT_EQ(frGlobals, nullptr);
}

TEST_F(PrintReportTest, PrintShowsThePreviewWithTheRunsCopyOfTheSettings) {
  component->set_grid(grid);
  // Index 0 reaches the engine as the left margin: 1000 hundredths of a millimetre are 10 mm,
  // which become 36 engine units.
  component->get_page_settings()->set_margin(0, 1000);
  ASSERT_EQ(component->Print(), 1);
  ASSERT_EQ(pages.Count(), 1);
  EXPECT_EQ(pages[0].Margins.Left, 36);
  // 111.5 is the first fact (100) in the first column (10) and first row (1), plus 0.5.
  EXPECT_NE(Cell(0, "111.5"), nullptr);
}

TEST_F(PrintReportTest, ThousandSeparatorOfTheUserLocaleDuringThePrint) {
  grid->picture.style_at = [](int, int) {
    style_item_t s;
    s.format = "#,##0.0";
    return s;
  };
  // The first cell becomes 111.5 * 100 = 11150, large enough to need a thousand separator.
  grid->picture.value_factor = 100;
  component->set_grid(grid);
  // The locale's apostrophe differs from the comma set in FormatSettings, so the printed text
  // shows which one was used and the last check shows that the comma came back.
  headless::set_locale_info(LOCALE_STHOUSAND, "'");
  FormatSettings().ThousandSeparator = ',';
  ASSERT_EQ(component->Print(), 1);
  EXPECT_NE(Cell(0, "11'150.0"), nullptr);
  EXPECT_EQ(FormatSettings().ThousandSeparator, ',');
}

// A text that fails while the report is built: the error passes out, the
// engine's state is released and the separator is back.
TEST_F(PrintReportTest, ExceptionWhileBuildingRestoresTheGlobalState) {
  grid->picture.member_hook = [](TDimAxis axis, int section) -> AnsiString {
    // Section 1 of the vertical axis is "South", so the first row's text is still delivered before
    // the failure.
    if (axis == da_vertical && section == 1) throw Exception("member text failed");
    return "m" + std::to_string(section);
  };
  component->set_grid(grid);
  headless::set_locale_info(LOCALE_STHOUSAND, " ");
  FormatSettings().ThousandSeparator = ',';
  preview_action = [](ZFastReport*) { throw Exception("preview failed"); };
  EXPECT_THROW(component->Print(), Exception);
  EXPECT_EQ(FormatSettings().ThousandSeparator, ',');
  EXPECT_EQ(fastreport_users(), 0);
  EXPECT_EQ(frGlobals, nullptr);
  EXPECT_EQ(fastreport_users(), 0);

  // Without the hook the member texts come from the picture's lists again, so the build succeeds
  // and the error now comes from the preview's action, a later stage with the same clean-up
  // duties.
  grid->picture.member_hook = nullptr;
  try {
    component->Print();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.Message), "preview failed");
  }
  EXPECT_EQ(FormatSettings().ThousandSeparator, ',');
  EXPECT_EQ(frGlobals, nullptr);
  EXPECT_EQ(fastreport_users(), 0);
}

// A grid over an inactive view is refused with the view's error.
TEST_F(PrintReportTest, InactivePivotGridIsRefusedWithTheViewsError) {
  TOwnedPtr<TZervaGrid> pivot(new TZervaGrid(nullptr));
  component->set_grid(pivot.get());
  EXPECT_EQ(component->get_grid(), pivot.get());
  try {
    component->Print();
    ADD_FAILURE() << "printed an inactive grid";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.Message.c_str()), "Cannot perform operation on inactive view.");
  }
  EXPECT_EQ(frGlobals, nullptr);
  // The pivot is destroyed when the test body ends, but the component lives until TearDown, so it
  // is detached first.
  component->set_grid(nullptr);
}

// The pivot grid prints through its own export: the sample's regions and
// salesmen with their sums of Amount.
TEST_F(PrintReportTest, PivotGridIsPrintedThroughItsReport) {
  TOwnedPtr<TZervaCube> cube(new TZervaCube(nullptr));
  for (const char* dim : {"Region", "Product", "Salesman"}) cube->get_dims()->Add(dim, oft_String);
  cube->get_dims()->Add("Date", oft_Date);
  cube->get_basefacts()->Add("Quantity", dsa_SUM);
  cube->get_basefacts()->Add("Amount", dsa_SUM);
  cube->ImportData(ZERVA_TEST_DATA_DIR "/sales.csv", 1);
  // The formula sums Amount over the imported rows, and it is this fact, not a base fact, that the
  // view shows below.
  cube->get_facts()->AddFormula("Sales", "SUM($self, Amount)");
  TOwnedPtr<TZervaSlice> slice(new TZervaSlice(nullptr, cube.get()));
  slice->get_dims()->Add("Region", da_vertical, -1);
  slice->get_dims()->Add("Salesman", da_horizontal, -1);
  TOwnedPtr<TCustomControl> window(new TCustomControl(nullptr));
  window->SetBounds(0, 0, 800, 600);
  window->HandleNeeded();
  auto* pivot = new TZervaGrid(window.get());
  pivot->SetParent(window.get());
  pivot->SetBounds(0, 0, 800, 600);
  pivot->get_view()->set_slice(slice.get());
  pivot->get_view()->get_facts()->Add("Sales", "")->set_visible(true);
  // The grid is activated last, once its slice and a visible fact are set. An inactive view would
  // refuse to print, as the test above shows.
  pivot->set_active(true);

  component->set_grid(pivot);
  EXPECT_EQ(component->get_grid(), pivot);
  EXPECT_EQ(component->Print(), 1);
  EXPECT_EQ(frGlobals, nullptr);
  ASSERT_GT(pages.Count(), 0);
  // Texts are gathered over all the pages, since the layout decides on which page a member lands.
  std::vector<std::string> texts;
  for (int p = 0; p < pages.Count(); ++p)
    for (const std::string& t : CellTexts(p)) texts.push_back(t);
  for (const char* region : {"East", "North", "South", "West"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), region), texts.end()) << region;
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Dara"), texts.end());
  component->set_grid(nullptr);
  // The window owns the pivot, so both go here, after the component has let go of the grid and
  // while the slice and cube still exist.
  window.reset();
}

TEST_F(PrintReportTest, EmptyModelAnswersZero) {
  grid->picture.rows.clear();
  grid->picture.columns.clear();
  grid->picture.facts.clear();
  component->set_grid(grid);
  // The export layout still makes its heading rows; a grid with nothing at
  // all is what answers 0.
  struct Nothing : TComponent, TPrintableGridIntf {
    Nothing() : TComponent(nullptr) {}
    bool Report(TZervaOLAPReporter* reporter) override {
      data_table_t table(0);
      style_list_t styles;
      // Bypasses the export layout and hands the reporter a table of zero rows with no styles. The
      // false it gets back is what makes Print answer 0, unlike a cancelled dialog, which still
      // gives 1.
      return reporter->export_data({&table, &styles, nullptr});
    }
    HWND print_owner_window() override { return nullptr; }
  };
  TOwnedPtr<Nothing> nothing(new Nothing());
  component->set_grid(nothing.get());
  EXPECT_EQ(component->Print(), 0);
  component->set_grid(nullptr);
}

}  // namespace
