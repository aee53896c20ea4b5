// The preview control: pages, zoom modes, finding text in prepared pages,
// and what it paints.
#include <cmath>
#include <cstdlib>

#include "platform/controls/application.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/window_dc.h"
#include "platform/controls/window_system.h"
#include "platform/report/page_setup.h"
#include "platform/report/preview.h"
#include "tests/platform/report/report_fixture.h"
#include "tests/support/pvarn/case_examples.h"

namespace {

// Gives the tests a shown form with a preview on it and a prepared report of five pages. The form
// owns the preview, so freeing the form frees both.
class PreviewTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    form = new TForm(nullptr);
    form->SetBounds(0, 0, 600, 500);
    preview = new TfrPreview(form);
    preview->SetParent(form);
    // Set before the report is attached, so that the change to page 1 on attaching is recorded
    // too.
    preview->OnPageChanged = [this](TObject*, int page) { changes.push_back(page); };
    form->Show();
    Build(3, 5);
    // Each column is 400 units wide and an A4 page about 756, so two columns do not fit side by
    // side and each column gets a page of its own.
    FillCells({400, 400, 400, 400, 400});  // five pages
    ASSERT_TRUE(report->PrepareReport());
    report->SetPreview(preview);
  }
  void TearDown() override {
    // One test frees the form itself, so form may be null here. The windows go first and the
    // headless state is reset last.
    FreeAndNil(form);
    ReportTest::TearDown();
    headless::reset();
  }
  // Delivers posted messages until none is left, including those posted on the way, and then
  // paints, so that the painting shows their effects.
  static void pump() {
    while (DispatchPostedMessage()) {
    }
    PaintInvalidWindows();
  }

  TApplication app{nullptr};
  // Points the global Application at the local one while the fixture is constructed, before SetUp
  // makes a form. The destructor puts the old one back while app still exists.
  TApplication* keep = std::exchange(Application, &app);
  ~PreviewTest() override { Application = keep; }
  TForm* form = nullptr;
  TfrPreview* preview = nullptr;
  std::vector<int> changes;
};

TEST_F(PreviewTest, StepsThroughThePagesWithinTheirRange) {
  EXPECT_EQ(preview->Report(), report);
  EXPECT_EQ(preview->AllPages(), 5);
  EXPECT_EQ(preview->Page(), 1);
  preview->Next();
  preview->Next();
  preview->Prev();
  preview->Last();
  preview->Next();  // stays on the last page: no change
  preview->First();
  preview->Prev();  // stays on the first page
  // The first 1 comes from attaching the report. The steps then give 2, 3, 2, 5 and 1, and the two
  // moves beyond the ends add nothing.
  EXPECT_EQ(changes, (std::vector<int>{1, 2, 3, 2, 5, 1}));
  preview->SetPage(4);
  EXPECT_GT(preview->ScrollPos(SB_VERT), 0);
}

TEST_F(PreviewTest, ZoomModesFollowTheClientArea) {
  const int cw = preview->ClientWidth(), ch = preview->ClientHeight();
  const TfrPreparedPage& page = report->PreparedPages()[0];
  ASSERT_GT(cw, 100);
  preview->PageWidth();
  EXPECT_EQ(preview->ZoomMode(), pzPageWidth);
  // The fit leaves 20 pixels of the client width free. With a width of 580 and a page of 800 units
  // the zoom would be 560 * 100 / 800 = 70.
  EXPECT_DOUBLE_EQ(preview->Zoom(), (cw - 20) * 100.0 / page.Width);
  preview->OnePage();
  EXPECT_EQ(preview->ZoomMode(), pzOnePage);
  EXPECT_DOUBLE_EQ(preview->Zoom(),
                   std::min((cw - 20) * 100.0 / page.Width, (ch - 20) * 100.0 / page.Height));
  // A resize recomputes the fit.
  form->SetBounds(0, 0, 900, 1300);
  const int cw2 = preview->ClientWidth(), ch2 = preview->ClientHeight();
  EXPECT_DOUBLE_EQ(preview->Zoom(),
                   std::min((cw2 - 20) * 100.0 / page.Width, (ch2 - 20) * 100.0 / page.Height));
  // A zoom of one's own leaves the fit modes; it stays within 1 .. 1000.
  preview->SetZoom(250);
  EXPECT_EQ(preview->ZoomMode(), pzDefault);
  EXPECT_EQ(preview->Zoom(), 250);
  form->SetBounds(0, 0, 600, 500);
  // With the fit modes left, a resize must not touch the zoom.
  EXPECT_EQ(preview->Zoom(), 250);
  preview->SetZoom(5000);
  EXPECT_EQ(preview->Zoom(), 1000);
  preview->SetZoom(0);
  EXPECT_EQ(preview->Zoom(), 1);
}

TEST_F(PreviewTest, FindStepsFromHitToHitAndStartsOverAfterTheLast) {
  TfrPreviewForm* find = preview->Window();
  find->FindStr = "R1C";  // case is ignored unless CaseSensitive
  std::vector<int> pages;
  while (find->FindText()) pages.push_back(find->LastFoundPage());
  // Each page holds one column, so row 1 gives one hit a page. Found pages count from 0 while
  // Page() counts from 1, so the last hit, 4, shows as page 5.
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(preview->Page(), 5);
  // After the last hit the next step starts from the beginning.
  ASSERT_TRUE(find->FindText());
  EXPECT_EQ(find->LastFoundPage(), 0);

  // Case-sensitive: upper case finds nothing, lower case finds the cell.
  find->CaseSensitive = true;
  // Goes back to the start, so that finding nothing covers all five pages and not just the rest
  // after the last hit.
  find->SetLastFound(0, 0);
  EXPECT_FALSE(find->FindText());
  find->FindStr = "r2c3";
  ASSERT_TRUE(find->FindText());
  EXPECT_EQ(find->LastFoundPage(), 3);
  EXPECT_EQ(preview->Page(), 4);
  // The found object is an index into the boxes of the found page, which ties the two numbers
  // together.
  EXPECT_EQ(report->PreparedPages()[3].Boxes[static_cast<size_t>(find->LastFoundObject())].Text(),
            "r2c3");

  // Starting at the top of a later page skips the hits before it.
  find->FindStr = "r0c";
  // Page index 2 is the third page; without this start the hit on the first page would come first.
  find->SetLastFound(2, 0);
  ASSERT_TRUE(find->FindText());
  EXPECT_EQ(find->LastFoundPage(), 2);
}

// Without case sensitivity a find takes letters that fold alike.
TEST_F(PreviewTest, FindIgnoringCaseTakesLettersThatFoldAlike) {
  TfrPreviewForm* find = preview->Window();
  for (const auto& e : case_examples::kExamples) {
    SCOPED_TRACE(std::string(e.typed) + " ~ " + e.word);
    // The handler replaces the cell's text while the report is being prepared, so each example
    // needs a new preparation. It holds e by reference, which is valid because the preparation
    // runs within the same turn of the loop.
    report->OnBeforePrint = [&e](TStrings* memo, TfrView* view) {
      if (view->Name == "cross_cell") memo->SetText(e.word);
    };
    ASSERT_TRUE(report->PrepareReport());
    find->FindStr = e.typed;
    find->SetLastFound(0, 0);
    EXPECT_EQ(find->FindText(), e.alike);
  }
}

// A byte that begins no well-formed sequence is a character of its own:
// found where it stands alone, never inside a well-formed letter.
TEST_F(PreviewTest, FindTakesWholeCharactersOnly) {
  TfrPreviewForm* find = preview->Window();
  // In UTF-8 "é" is the bytes C3 A9, so a lone C3 or A9 must not match half of it. In "\xC3t\xC3"
  // the C3 is followed by a plain t, begins no letter and may be found.
  const struct {
    const char* typed;
    const char* text;
    bool found;
  } cases[] = {
      {"\xC3", "été", false},  {"\xA9", "été", false}, {"t\xC3", "été", false},
      {"\xA9t", "été", false}, {"té", "été", true},     {"\xC3", "\xC3t\xC3", true},
      {"\xA9", "é\xA9", true}, {"\x98", "a\xF0\x9F\x98\x80", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in " + c.text);
    report->OnBeforePrint = [&c](TStrings* memo, TfrView* view) {
      if (view->Name == "cross_cell") memo->SetText(c.text);
    };
    ASSERT_TRUE(report->PrepareReport());
    find->FindStr = c.typed;
    // Both modes must agree, since what counts as a whole character does not depend on case.
    for (const bool case_sensitive : {false, true}) {
      find->CaseSensitive = case_sensitive;
      find->SetLastFound(0, 0);
      EXPECT_EQ(find->FindText(), c.found);
    }
  }
}

TEST_F(PreviewTest, FindButtonGoesToItsHandlerWhenOneIsSet) {
  int clicks = 0;
  preview->OnFindClick = [&](TObject* sender) {
    EXPECT_EQ(sender, preview);
    ++clicks;
  };
  preview->FindButtonClick();
  EXPECT_EQ(clicks, 1);
  preview->OnFindClick = nullptr;
  // Without a handler the button searches by itself: column 4 is on the fifth page, and the upper
  // case matches because case is ignored.
  preview->Window()->FindStr = "R0C4";
  preview->FindButtonClick();
  EXPECT_EQ(preview->Page(), 5);
}

TEST_F(PreviewTest, RightClickOpensItsPopupMenu) {
  auto* menu = new TPopupMenu(form);
  preview->SetPopupMenu(menu);
  headless::click(headless::screen_point(preview, 50, 50), mbRight);
  ASSERT_EQ(headless::popups().size(), 1u);
  EXPECT_EQ(headless::popups()[0].Menu, menu);
}

TEST_F(PreviewTest, ForgetsAReportThatIsFreed) {
  // The report is freed while still attached, so the preview has to drop its pointer without being
  // told by the test.
  report->Free();
  report = nullptr;
  EXPECT_EQ(preview->Report(), nullptr);
  EXPECT_EQ(preview->AllPages(), 0);
  EXPECT_FALSE(preview->Window()->FindText());
}

TEST_F(PreviewTest, PaintsTheShownPageWithItsCells) {
  preview->OnePage();
  preview->SetPage(2);
  auto surface = window_dc::surface_of(form);
  // Logging must be on before pump() paints, or the text drawn there would not be recorded.
  surface->Log().Enabled = true;
  pump();
  // Page 2 holds column 1, and its cell must be drawn exactly once.
  EXPECT_EQ(surface->Log().FindText("r0c1").size(), 1u);
  EXPECT_TRUE(surface->Log().FindText("r0c0").empty());  // page 1 is scrolled away
  if (const char* shot = std::getenv("ZERVA_PREVIEW_SNAPSHOT"))
    surface->SaveToPng(shot, surface->BoundsRect());
}

}  // namespace

namespace {

TEST_F(PreviewTest, OwnPageSetupReprepareWithTheChosenPaperAndMargins) {
  EXPECT_FALSE(preview->PageSetupDlg());  // unscripted: cancelled
  TRect shown;
  // Plays the user in the dialog: it notes the margins offered, then chooses landscape and wider
  // sides. Margins here are in hundredths of a millimetre.
  headless::set_page_setup_handler([&](PAGESETUPDLGA& r, DEVMODEA& m) {
    shown = r.rtMargin;
    m.dmOrientation = DMORIENT_LANDSCAPE;
    r.rtMargin = Rect(2000, 1000, 2000, 1000);  // 20 mm and 10 mm
    return true;
  });
  preview->Last();
  ASSERT_TRUE(preview->PageSetupDlg());
  EXPECT_EQ(shown, Rect(1000, 1000, 1000, 1000));  // 36 units is 10 mm
  const TfrPreparedPage& page = report->PreparedPages()[0];
  // 297 mm at 3.6 units a millimetre is 1069.2, kept as 1069.
  EXPECT_EQ(page.Width, 1069);  // A4 landscape
  EXPECT_EQ(page.Margins, Rect(72, 36, 72, 36));
  // The preview stood on the last page before the dialog; the new preparation takes it back to the
  // first.
  EXPECT_EQ(preview->Page(), 1);
  // Columns of 400 between 72 and 997: two a page now.
  EXPECT_EQ(preview->AllPages(), 3);
}

TEST_F(PreviewTest, PageSetupEndsWithAnErrorWhenThePreparationFreesThePreview) {
  headless::set_page_setup_handler([](PAGESETUPDLGA&, DEVMODEA&) { return true; });
  // Frees the form, and the preview with it, while the preview's own PageSetupDlg() is still
  // running. The call must then end by throwing, and the report must no longer refer to the
  // preview.
  report->OnBeginDoc = [this] { FreeAndNil(form); };
  EXPECT_THROW(preview->PageSetupDlg(), Exception);
  EXPECT_EQ(report->Preview(), nullptr);
}

}  // namespace
