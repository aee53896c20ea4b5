// Page settings: the record behind the published properties, the rules for
// storing them, the defaults and the page-setup dialog.
#include "reporting/page_settings.h"

#include "platform/classes/memory_stream.h"
#include "platform/classes/object_text.h"
#include "tests/reporting/print_fixture.h"

namespace {

using namespace print_test;
using namespace Zervaprintenums;

class PageSettingsTest : public PrintTest {
 protected:
  // The print component's stored form as text.
  static std::string stored(TZervaPrintReport& component) {
    TMemoryStream binary;
    binary.WriteComponent(&component);
    // Writing leaves the position at the end, so without the rewind the converter would find
    // nothing to read.
    binary.SetPosition(0);
    TMemoryStream text;
    ObjectBinaryToText(&binary, &text);
    return std::string(static_cast<const char*>(text.Memory()), static_cast<size_t>(text.Size()));
  }
};

TEST_F(PageSettingsTest, DefaultsComeFromThePrinter) {
  TZervaReportPageSettings page;
  EXPECT_EQ(page.GetPaperType(), ptA4);
  // Widths are in tenths of a millimetre: 2100 is the 210 mm of A4.
  EXPECT_EQ(page.get_page_width(), 2100);
  EXPECT_EQ(page.GetPaperBin(), pbAuto);
  EXPECT_EQ(page.GetOrientation(), poPortrait);
  EXPECT_EQ(page.GetFontScale(), fsNormalFont);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(page.get_margin(i), 0);
}

TEST_F(PageSettingsTest, MarginTopAndMarginLeftAreCrossed) {
  TZervaReportPageSettings page;
  // Index 0, published as MarginTop, lands in the rectangle's Left, and index 1, MarginLeft, in
  // its Top. Code that uses these margins has to go by the index, not by the published name.
  page.set_margin(0, 2500);  // MarginTop
  page.set_margin(1, 1200);  // MarginLeft
  page.set_margin(7, 99);    // no such margin
  EXPECT_EQ(page.record().psd.rtMargin, Rect(2500, 1200, 0, 0));
  EXPECT_EQ(page.get_margin(7), 0);
}

TEST_F(PageSettingsTest, PaperAndBinRules) {
  TZervaReportPageSettings page;
  // Written straight into the record, because the setter ignores pbUnknown and could not produce
  // this state.
  page.record().Bin = 14;
  EXPECT_EQ(page.GetPaperBin(), pbUnknown);
  page.record().Bin = 15;
  EXPECT_EQ(page.GetPaperBin(), pbUnknown);
  page.SetPaperBin(pbManualFeed);
  page.SetPaperBin(pbUnknown);  // ignored
  EXPECT_EQ(page.record().Bin, 4);

  page.SetPageWidth(2100);  // unchanged: still A4
  EXPECT_EQ(page.GetPaperType(), ptA4);
  // A width other than the current paper's turns the type into ptUser.
  page.SetPageWidth(2000);
  EXPECT_EQ(page.GetPaperType(), ptUser);
  EXPECT_EQ(page.get_page_width(), 2000);

  // The operating system's version gates the larger paper numbers.
  const struct {
    int version;
    TPaperType paper;
    // Whether the paper is accepted: ptISO_B4 from version 4, ptJapDoublePostcard from version 5,
    // ptA4 already at 3.
    bool taken;
  } cases[] = {{3, ptISO_B4, false},           {4, ptISO_B4, true},
               {4, ptJapDoublePostcard, false}, {5, ptJapDoublePostcard, true},
               {3, ptA4, true}};
  for (const auto& c : cases) {
    // The package scope is rebuilt under the new version. The old scope is reset first, since
    // assigning alone would construct the new one while the old still exists.
    headless::set_os_major_version(c.version);
    package.reset();
    package = std::make_unique<TReportPackageScope>();
    TZervaReportPageSettings gated;
    // A known starting value: a refused paper leaves ptLetter in place, which tells refusal from
    // acceptance.
    gated.SetPaperType(ptLetter);
    gated.SetPaperType(c.paper);
    EXPECT_EQ(gated.GetPaperType(), c.taken ? c.paper : ptLetter) << c.version << " " << c.paper;
  }
}

TEST_F(PageSettingsTest, PropertiesAreStoredWhenTheyDifferFromTheCurrentDefaults) {
  TZervaPrintReport component(nullptr);
  component.SetName("PR");
  std::string form = stored(component);
  for (const char* name : {"PageSettings.", "Caption", "ShowPreview"})
    EXPECT_EQ(form.find(name), std::string::npos) << name << "\n" << form;

  TZervaReportPageSettings* page = component.get_page_settings();
  page->SetOrientation(poLandscape);
  page->set_margin(0, 2500);
  page->SetPaperBin(pbManualFeed);
  page->SetFontScale(fsLargerFont);
  form = stored(component);
  for (const char* line : {"PageSettings.Orientation = poLandscape", "PageSettings.MarginTop = 2500",
                           "PageSettings.PaperBin = pbManualFeed", "PageSettings.FontScale = fsLargerFont"})
    EXPECT_NE(form.find(line), std::string::npos) << line << "\n" << form;
  // The paper was not touched, so it still equals the default and is left out of the form.
  EXPECT_EQ(form.find("PaperType"), std::string::npos) << form;

  // The same values as new defaults: nothing left to store but the scale.
  SetDefaultSettings(page);
  form = stored(component);
  EXPECT_EQ(form.find("Orientation"), std::string::npos) << form;
  EXPECT_EQ(form.find("MarginTop"), std::string::npos) << form;
  // SetDefaultSettings does not turn the font scale into a default, so fsLargerFont still counts
  // as a difference.
  EXPECT_NE(form.find("FontScale"), std::string::npos) << form;
  EXPECT_EQ(TZervaReportPageSettings().GetOrientation(), poLandscape);

  // Read back into a fresh component.
  SetDefaultSettings(nullptr);
  const std::string text = "object PR: TZervaPrintReport\n  PageSettings.MarginTop = 1500\n"
                           "  PageSettings.PaperType = ptA3\nend\n";
  TMemoryStream in, binary;
  in.Write(text.data(), static_cast<int32_t>(text.size()));
  // Each stream is rewound between being written and being read; both steps read from the current
  // position.
  in.SetPosition(0);
  ObjectTextToBinary(&in, &binary);
  binary.SetPosition(0);
  TZervaPrintReport read(nullptr);
  binary.ReadComponent(&read);
  EXPECT_EQ(read.get_page_settings()->get_margin(0), 1500);
  EXPECT_EQ(read.get_page_settings()->GetPaperType(), ptA3);
}

TEST_F(PageSettingsTest, SetDefaultSettingsNullRestoresThePrintersValues) {
  TZervaReportPageSettings changed;
  changed.SetPaperType(ptLetter);
  changed.SetOrientation(poLandscape);
  SetDefaultSettings(&changed);
  // Changed defaults reach objects created afterwards, so each check builds a new one instead of
  // looking at an existing object.
  EXPECT_EQ(TZervaReportPageSettings().GetPaperType(), ptLetter);
  SetDefaultSettings(nullptr);
  TZervaReportPageSettings fresh;
  EXPECT_EQ(fresh.GetPaperType(), ptA4);
  EXPECT_EQ(fresh.GetOrientation(), poPortrait);
}

TEST_F(PageSettingsTest, AssignCopiesTheWholeRecordOnlyFromPageSettings) {
  TZervaReportPageSettings a, b;
  a.set_margin(3, 777);
  a.SetColored(true);
  b.Assign(&a);
  EXPECT_EQ(b.get_margin(3), 777);
  EXPECT_TRUE(b.GetColored());
  // An object of an unrelated class has no record to copy, so Assign raises.
  TStringList other;
  EXPECT_THROW(b.Assign(&other), Exception);
}

TEST_F(PageSettingsTest, PageSetupDialogConfirmedOrCancelled) {
  TZervaReportPageSettings page;
  page.SetOrientation(poLandscape);
  DEVMODEA seen{};
  headless::set_page_setup_handler([&](PAGESETUPDLGA& record, DEVMODEA& mode) {
    // Copied before the handler edits the mode, so seen holds what the dialog was given, including
    // the landscape set above.
    seen = mode;
    mode.dmPaperSize = 8;  // A3
    record.rtMargin = TRect{1000, 1100, 1200, 1300};
    return true;
  });
  ASSERT_TRUE(page.ShowReportPageSetup(nullptr));
  EXPECT_EQ(seen.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(page.GetPaperType(), ptA3);
  // The width follows the chosen paper: 2970 is the 297 mm short side of A3, not swapped for
  // landscape.
  EXPECT_EQ(page.get_page_width(), 2970);
  EXPECT_EQ(page.record().psd.rtMargin, Rect(1000, 1100, 1200, 1300));
  // Confirming also passes the paper on to the printer, not only to the settings.
  EXPECT_EQ(Printer()->Device().PaperSize, 8);

  // Cancel: neither the settings nor the printer change.
  headless::set_page_setup_handler([](PAGESETUPDLGA& record, DEVMODEA& mode) {
    // Both records are edited before the handler refuses, so the checks below prove that edits
    // made in a cancelled dialog are dropped.
    mode.dmPaperSize = 11;
    record.rtMargin = TRect{1, 1, 1, 1};
    return false;
  });
  EXPECT_FALSE(page.ShowReportPageSetup(nullptr));
  EXPECT_EQ(page.GetPaperType(), ptA3);
  EXPECT_EQ(Printer()->Device().PaperSize, 8);

  // With no printer there is no device to set up, and the call has to answer false instead of
  // raising.
  headless::set_printers({});
  EXPECT_FALSE(page.ShowReportPageSetup(nullptr));
}

}  // namespace
