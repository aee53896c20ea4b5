// The headless printer: devices, the engine's printer object, print jobs
// with page lists, copies and collation, and the print dialog.
#include <unistd.h>

#include <fstream>

#include "platform/controls/buttons.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/edit.h"
#include "platform/controls/window_system.h"
#include "platform/report/engine_forms.h"
#include "tests/platform/report/report_fixture.h"

namespace {

// Exercises printing from a prepared report: which pages, copies and sheets end up in a recorded
// job, and how the engine's printer object follows the device that is selected. The fixture
// extends ReportTest and prepares five pages up front, so each test starts from a report that can
// be printed at once. Tests install devices, dialog handlers or an output folder through headless
// state that lives outside the fixture, then read the result from the job list or from Prn().
// Because that state outlasts a single test, TearDown resets it.
class PrinterTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    Build(3, 5);
    // The printable width is 684 units, from 36 to 720, so two columns of 400 do not fit side by
    // side and each column takes a page of its own.
    FillCells({400, 400, 400, 400, 400});  // five pages
    ASSERT_TRUE(report->PrepareReport());
    ASSERT_EQ(report->PreparedPages().Count(), 5);
  }
  void TearDown() override {
    // The base class destroys the report first; the headless state goes last. Tests that expect
    // exactly one recorded job need this clean start.
    ReportTest::TearDown();
    headless::reset();
  }
  // Needs at least one recorded job, because back() on an empty container is undefined.
  const TPrintJob& last_job() { return headless::print_jobs().back(); }
};

TEST_F(PrinterTest, DefaultDeviceIsA4PortraitBin7) {
  ASSERT_EQ(Printer()->Printers().size(), 1u);
  EXPECT_EQ(Prn()->PaperSize, 9);
  EXPECT_EQ(Prn()->PaperWidth, 2100);
  EXPECT_EQ(Prn()->PaperHeight, 2970);
  EXPECT_EQ(Prn()->Orientation, poPortrait);
  EXPECT_EQ(Prn()->Bin, 7);
  EXPECT_EQ(OSMajorVersion(), 5);
}

TEST_F(PrinterTest, EnginePrinterReadsTheDeviceAgainOnUpdate) {
  TPrinterDevice letter;
  letter.Name = "Letter";
  letter.PaperSize = 1;
  letter.PaperWidth = 2159;
  letter.PaperHeight = 2794;
  letter.Orientation = poLandscape;
  letter.Bin = 2;
  // The default device stays first in the list, so the second one becomes current only through
  // SetPrinter.
  headless::set_printers({TPrinterDevice{}, letter});
  Printer()->SetPrinter("Letter", "", "", nullptr);
  EXPECT_EQ(Prn()->PaperSize, 9);  // not yet re-read
  Prn()->Update();
  EXPECT_EQ(Prn()->PaperSize, 1);
  EXPECT_EQ(Prn()->Orientation, poLandscape);
  // Landscape turns the long side into the page width: 2794 tenths of a millimetre at 600 dots per
  // inch, with 254 tenths to the inch, make 6600 dots.
  EXPECT_EQ(Printer()->PageWidth(), 2794 * 600 / 254);
  // An unknown device name raises an error instead of falling back to some other device.
  EXPECT_THROW(Printer()->SetPrinter("Nobody", "", "", nullptr), EPrinter);
}

TEST_F(PrinterTest, NoDeviceMeansAnInvalidPrinter) {
  headless::set_printers({});
  EXPECT_TRUE(Printer()->Printers().empty());
  EXPECT_THROW(Printer()->PageWidth(), EPrinter);
  EXPECT_EQ(Prn()->DevMode(), nullptr);
  // The fixture has already prepared five pages, so this refusal comes from the missing device and
  // not from an empty report.
  EXPECT_THROW(report->PrintPreparedReport("", 1, true, frAll), EPrinter);
}

// One print request and its expected result. The field chosen lists each selected page once, after
// the page list and the odd or even filter; sheets lists what comes out of the printer in order,
// with the copies written out.
struct TJobCase {
  const char* name;
  const char* pages;
  int copies;
  bool collate;
  TfrPrintPages kind;
  std::vector<int> chosen;
  std::vector<int> sheets;
};

// A failing case prints as its name.
void PrintTo(const TJobCase& c, std::ostream* os) { *os << c.name; }

class PrintJobTest : public PrinterTest, public ::testing::WithParamInterface<TJobCase> {};

TEST_P(PrintJobTest, RecordsPagesCopiesAndCollation) {
  const TJobCase& c = GetParam();
  report->PrintPreparedReport(c.pages, c.copies, c.collate, c.kind);
  ASSERT_EQ(headless::print_jobs().size(), 1u);
  EXPECT_EQ(last_job().Printer, "Zerva PDF Printer");
  EXPECT_EQ(last_job().Pages, c.chosen);
  EXPECT_EQ(last_job().Sheets, c.sheets);
  EXPECT_EQ(last_job().Copies, c.copies);
  EXPECT_EQ(last_job().Collate, c.collate);
}

// The list "2,4-5" selects 2, 4, 5. Two collated copies repeat the whole run (2, 4, 5, 2, 4, 5),
// while uncollated ones repeat each page in place (2, 2, 4, 4, 5, 5). The odd or even filter works
// on page numbers within the list, so even pages of "1-4" are 2 and 4. A range past the end is cut
// at page 5. Names become part of the test name, so they hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Jobs, PrintJobTest,
    ::testing::Values(
        TJobCase{"All", "", 1, true, frAll, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        TJobCase{"ListCollated", "2,4-5", 2, true, frAll, {2, 4, 5}, {2, 4, 5, 2, 4, 5}},
        TJobCase{"ListUncollated", "2,4-5", 2, false, frAll, {2, 4, 5}, {2, 2, 4, 4, 5, 5}},
        TJobCase{"OddOfAll", "", 1, true, frOdd, {1, 3, 5}, {1, 3, 5}},
        TJobCase{"EvenOfRange", "1-4", 1, true, frEven, {2, 4}, {2, 4}},
        TJobCase{"BeyondTheLastPage", "4-9", 1, true, frAll, {4, 5}, {4, 5}}),
    [](const ::testing::TestParamInfo<TJobCase>& p) { return std::string(p.param.name); });

TEST_F(PrinterTest, JobsAreWrittenAsPdfWhenAnOutputFolderIsSet) {
  // mkdtemp writes the generated name into its argument, so this must be a writable array and not
  // a pointer to a literal.
  char tmpl[] = "/tmp/zerva_jobs_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  headless::set_print_output_dir(tmpl);
  report->PrintPreparedReport("1-2", 2, true, frAll);
  const std::string path = last_job().PdfPath;
  std::ifstream in(path, std::ios::binary);
  std::string head(5, '\0');
  // If the file is missing or shorter than five bytes, the rest of head stays zero and the
  // comparison fails.
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  // Four sheets: two copies of two pages.
  if (std::system("command -v pdfinfo >/dev/null 2>&1") == 0) {
    FILE* p = popen(("pdfinfo '" + path + "' | grep Pages").c_str(), "r");
    char line[128] = {};
    ASSERT_NE(fgets(line, sizeof line, p), nullptr);
    pclose(p);
    EXPECT_NE(std::string(line).find("4"), std::string::npos) << line;
  }
  // rmdir removes only an empty folder, so the PDF has to go first.
  std::remove(path.c_str());
  rmdir(tmpl);
}

// The print dialog, played by a user: pages typed, copies, no collation, odd pages.
TEST_F(PrinterTest, PrintDialogChoicesReachTheJob) {
  report->DefaultCopies = 3;
  report->DefaultCollate = true;
  AnsiString preset_copies;
  // Runs in place of the user while the dialog is open. It reads the copies box before typing over
  // it, which shows that DefaultCopies was filled in beforehand.
  headless::set_modal_handler([&](TWinControl* form) {
    preset_copies = dynamic_cast<TEdit*>(form->FindComponent("E1"))->Text();
    dynamic_cast<TRadioButton*>(form->FindComponent("RB3"))->SetChecked(true);
    dynamic_cast<TEdit*>(form->FindComponent("E2"))->SetText("1-4");
    dynamic_cast<TEdit*>(form->FindComponent("E1"))->SetText("2");
    dynamic_cast<TCheckBox*>(form->FindComponent("CB1"))->SetChecked(false);
    dynamic_cast<TComboBox*>(form->FindComponent("CB2"))->SetItemIndex(1);
    return mrOk;
  });
  EXPECT_TRUE(report->PrintPreparedReportDlg());
  EXPECT_EQ(preset_copies, "3");
  // Pages 1-4 filtered to odd ones leave 1 and 3; two copies without collation then print each
  // page twice in a row. The typed 2 wins over the default of 3.
  EXPECT_EQ(last_job().Sheets, (std::vector<int>{1, 1, 3, 3}));

  headless::set_modal_handler([](TWinControl*) { return mrCancel; });
  EXPECT_FALSE(report->PrintPreparedReportDlg());
  // The count is still the one job from the accepted dialog; cancelling added none.
  EXPECT_EQ(headless::print_jobs().size(), 1u);
}

}  // namespace

namespace {

TEST_F(PrinterTest, EnginePrinterOffersTheDevicesMode) {
  HGLOBAL h = Prn()->DevMode();
  ASSERT_GE(GlobalSize(h), sizeof(DEVMODEA));
  // The structure is copied while the block is locked, since the pointer should not be used after
  // GlobalUnlock.
  const DEVMODEA m = *static_cast<DEVMODEA*>(GlobalLock(h));
  GlobalUnlock(h);
  EXPECT_STREQ(m.dmDeviceName, "Zerva PDF Printer");
  EXPECT_EQ(m.dmPaperSize, 9);
  EXPECT_EQ(m.dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(m.dmDefaultSource, 7);
  // Handles that were never allocated (or were freed) are refused.
  int local = 0;
  EXPECT_EQ(GlobalLock(&local), nullptr);
  EXPECT_EQ(GlobalSize(&local), 0u);
  HGLOBAL freed = GlobalAlloc(GHND, 8);
  // GlobalFree returns null on success, so the next lock is refused because the handle is gone,
  // not because freeing failed.
  EXPECT_EQ(GlobalFree(freed), nullptr);
  EXPECT_EQ(GlobalLock(freed), nullptr);
}

TEST_F(PrinterTest, PageSetupDialogChoosesDeviceAndMarginsOrChangesNothing) {
  TPrinterDevice letter;
  letter.Name = "Letter";
  letter.Driver = "drv";
  letter.Port = "LPT1:";
  letter.PaperSize = 1;
  headless::set_printers({TPrinterDevice{}, letter});

  PAGESETUPDLGA record;
  // Margins are in hundredths of a millimetre: 1000 is 10 mm and 2500 is 25 mm.
  record.Flags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS;
  record.rtMargin = Rect(1000, 1000, 1000, 1000);
  EXPECT_FALSE(PageSetupDlgA(&record));  // unscripted: cancelled

  // This handler changes the margins but reports a cancel, so the caller's record must keep its
  // old margins and receive no handles.
  headless::set_page_setup_handler([](PAGESETUPDLGA& r, DEVMODEA&) {
    r.rtMargin = Rect(1, 2, 3, 4);
    return false;
  });
  EXPECT_FALSE(PageSetupDlgA(&record));
  EXPECT_EQ(record.rtMargin, Rect(1000, 1000, 1000, 1000));
  EXPECT_EQ(record.hDevMode, nullptr);

  headless::set_page_setup_handler([](PAGESETUPDLGA& r, DEVMODEA& m) {
    r.rtMargin = Rect(2500, 1000, 1000, 1000);
    std::snprintf(m.dmDeviceName, sizeof m.dmDeviceName, "Letter");
    m.dmOrientation = DMORIENT_LANDSCAPE;
    m.dmPaperSize = 8;  // A3
    return true;
  });
  ASSERT_TRUE(PageSetupDlgA(&record));
  EXPECT_EQ(record.rtMargin.Left, 2500);
  AnsiString driver, device, port;
  // The handler set only the device name, so driver and port must have been looked up from the
  // installed device of that name.
  ReadDevNames(record.hDevNames, driver, device, port);
  EXPECT_EQ(device, "Letter");
  EXPECT_EQ(driver, "drv");
  EXPECT_EQ(port, "LPT1:");
  // The caller makes the choice the printer and lets the engine re-read it.
  Printer()->SetPrinter(device, driver, port, record.hDevMode);
  Prn()->Update();
  EXPECT_EQ(Printer()->Device().Name, "Letter");
  EXPECT_EQ(Prn()->Orientation, poLandscape);
  // The device itself was set up with paper size 1; reading 8 here proves that the choice in
  // hDevMode took effect.
  EXPECT_EQ(Prn()->PaperSize, 8);
  // Width and height stay those of the upright A3 sheet; landscape shows only in Orientation.
  EXPECT_EQ(Prn()->PaperWidth, 2970);
  EXPECT_EQ(Prn()->PaperHeight, 4200);
  // The caller owns both handles and frees them once the printer has taken its settings from them.
  GlobalFree(record.hDevMode);
  GlobalFree(record.hDevNames);
  EXPECT_EQ(headless::page_setup_calls() >= 3, true);
}

}  // namespace
