// The print preview of a print run: its tools after preparation, zoom and
// the scale edit, font and shrink rebuilds, the progress form, find, page
// setup and Save As. The print component runs a small pivot picture
// through the real preview; a modal handler plays the user.
#include "reporting/preview_form.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "components/foundation/forms/stored_component.h"
#include "platform/controls/application.h"
#include "platform/controls/bit_btn.h"
#include "platform/controls/buttons.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/label.h"
#include "platform/controls/menus.h"
#include "platform/controls/window_system.h"
#include "platform/report/engine_controls.h"
#include "platform/report/page_setup.h"
#include "platform/report/preview.h"
#include "platform/rtl/main_thread.h"
#include "reporting/preview_search.h"
#include "reporting/progress_form.h"
#include "tests/platform/controls/form_picture.h"
#include "tests/reporting/print_fixture.h"

namespace {

using namespace print_test;
namespace fs = std::filesystem;

class PreviewFormTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    SetReportPreviewFactory(MakePreviewWindow);
    grid = new TPrintableGrid(nullptr);
    component = std::make_unique<TZervaPrintReport>(nullptr);
    component->set_grid(grid);
    dir = fs::temp_directory_path() / ("zerva_preview_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    headless::reset_common_dialogs();
    headless::set_page_setup_handler(nullptr);
    component.reset();
    FreeAndNil(grid);
    fs::remove_all(dir);
    PrintTest::TearDown();
    Application = keep;
  }

  // Prints with the user acting on the preview (and on any other modal
  // form, which gets mrCancel unless other says otherwise).
  // With component false the reporter runs without a Save As callback.
  void Print(const std::function<void(TZPreviewForm*)>& user,
             const std::function<TModalResult(TWinControl*)>& other = nullptr,
             bool through_component = true) {
    headless::set_modal_handler([&](TWinControl* form) -> TModalResult {
      if (auto* preview = dynamic_cast<TZPreviewForm*>(form)) {
        ++previews;
        user(preview);
        return mrOk;
      }
      return other ? other(form) : mrCancel;
    });
    if (through_component) {
      component->Print();
    } else {
      settings = component->get_page_settings()->record();
      Run(grid->picture);
    }
    headless::set_modal_handler(nullptr);
  }

  // Enough rows for n vertical pages (about 45 rows a page).
  void Rows(int n) {
    grid->picture.rows.clear();
    for (int i = 0; i < n; ++i) grid->picture.rows.push_back("R" + std::to_string(i));
  }

  static void Click(TControl* c) { headless::click(headless::screen_point(c, 4, 4)); }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  TApplication app{nullptr};
  TApplication* keep = std::exchange(Application, &app);
  TPrintableGrid* grid = nullptr;
  std::unique_ptr<TZervaPrintReport> component;
  fs::path dir;
  int previews = 0;
};

}  // namespace

// Save needs a callback, the page steps more than one page, and the font
// buttons a scale that shrink-to-fit does not own.
TEST_F(PreviewFormTest, ToolsAfterPreparationFollowPagesCallbackAndShrink) {
  struct Case {
    const char* name;
    int rows;
    bool callback;
    bool fit;
  };
  for (const Case& c : {Case{"OnePageWithSave", 2, true, false},
                        Case{"ManyPagesWithoutSave", 120, false, false},
                        Case{"ShrinkToFit", 2, true, true}}) {
    SCOPED_TRACE(c.name);
    Rows(c.rows);
    component->get_page_settings()->SetFitToPage(c.fit);
    Print(
        [&](TZPreviewForm* f) {
      const int pages = f->report()->PreparedPages().Count();
      EXPECT_EQ(pages > 1, c.rows > 2);
      EXPECT_EQ(f->tbSave->Enabled(), c.callback);
      EXPECT_EQ(f->tbNextPage->Enabled(), pages > 1);
      EXPECT_EQ(f->tbLastPage->Enabled(), pages > 1);
      EXPECT_FALSE(f->tbFirstPage->Enabled());
      EXPECT_TRUE(f->tbPrint->Enabled());
      EXPECT_TRUE(f->tbFontUp->Visible());
      EXPECT_EQ(f->tbFontUp->Enabled(), !c.fit);
      EXPECT_EQ(f->tbFontDown->Enabled(), !c.fit);
      EXPECT_EQ(f->FontSize1->Enabled(), !c.fit);
      EXPECT_EQ(f->tbShrinkToFit->Down(), c.fit);
        },
        nullptr, c.callback);
    component->get_page_settings()->SetFitToPage(false);
  }
  EXPECT_EQ(previews, 3);
}

// The font-up button rebuilds through OnRebuildReport with the run's font
// size one step up, capped at 2; the page keeps the new size and the
// component's own settings do not change.
TEST_F(PreviewFormTest, FontUpRebuildsTheReportUpToTheLargestSize) {
  Print([&](TZPreviewForm* f) {
    auto cell_size = [&] {
      const TfrPreparedPage& page = f->report()->PreparedPages()[0];
      for (const TfrPreparedBox& b : page.Boxes)
        if (b.Name == "cross_cell" && b.Text() == "North") return b.FontSize;
      return 0;
    };
    EXPECT_EQ(cell_size(), 10);
    Click(f->tbFontUp);
    EXPECT_EQ(cell_size(), 15);
    EXPECT_TRUE(f->FontSize1->Items(1)->Checked());  // "Larger"
    Click(f->tbFontUp);
    EXPECT_EQ(cell_size(), 20);
    EXPECT_FALSE(f->tbFontUp->Enabled());
    f->tbFontUpClick(nullptr);  // already at the largest size
    EXPECT_EQ(cell_size(), 20);
    EXPECT_TRUE(f->tbSave->Enabled());
  });
  EXPECT_EQ(component->get_page_settings()->record().FontSize, 0);
}

// Zoom in and out step through the preview's tables; the scale edit takes
// 1..1000 and answers anything else with the invalid-scale message.
TEST_F(PreviewFormTest, ZoomStepsAndTheScaleEdit) {
  Print([&](TZPreviewForm* f) {
    struct Step {
      int from, in, out;
    };
    for (const Step& s : {Step{100, 125, 75}, Step{150, 200, 125}, Step{8, 12, 8}, Step{400, 400, 350},
                          Step{200, 250, 150}, Step{50, 75, 25}, Step{30, 50, 25}, Step{20, 25, 12},
                          Step{12, 25, 6}, Step{10, 12, 10}}) {
      SCOPED_TRACE(s.from);
      f->frPreview->SetZoom(s.from);
      f->ZoomIn1Click(nullptr);
      EXPECT_EQ(f->frPreview->Zoom(), s.in);
      f->frPreview->SetZoom(s.from);
      f->ZoomOut1Click(nullptr);
      EXPECT_EQ(f->frPreview->Zoom(), s.out);
    }
    f->DoActualSize(nullptr);
    Click(f->sbScalePlus);
    EXPECT_EQ(f->frScaleEdit->Text(), "125%");
    struct Typed {
      const char* text;
      int zoom;        // 0: refused
      const char* box; // the message when refused
    };
    for (const Typed& t : {Typed{"250%", 250, nullptr}, Typed{"1000", 1000, nullptr},
                           Typed{"250 %", 0, "Invalid scale value -1"},
                           Typed{"0", 0, "Invalid scale value 0"},
                           Typed{"abc", 0, "Invalid scale value -1"},
                           Typed{"1001", 0, "Invalid scale value 1001"}}) {
      SCOPED_TRACE(t.text);
      const double before = f->frPreview->Zoom();
      const size_t boxes = headless::message_boxes().size();
      f->frScaleEdit->SetFocus();
      f->frScaleEdit->SetText(t.text);
      headless::press_key(VK_RETURN);
      if (t.zoom) {
        EXPECT_EQ(f->frPreview->Zoom(), t.zoom);
        EXPECT_EQ(headless::message_boxes().size(), boxes);
      } else {
        EXPECT_EQ(f->frPreview->Zoom(), before);
        ASSERT_EQ(headless::message_boxes().size(), boxes + 1);
        EXPECT_EQ(headless::message_boxes().back().Text, t.box);
        EXPECT_EQ(headless::message_boxes().back().Caption, "Report preview");
        EXPECT_EQ(f->frScaleEdit->Text(), std::to_string(static_cast<int>(before)) + "%");
      }
    }
    Click(f->sbFitWidth);
    EXPECT_EQ(f->zoom_mode(), 1);
    EXPECT_TRUE(f->FitWidth2->Checked());
    EXPECT_FALSE(f->sbFitWidth->Enabled());
  });
}

// Cancel (here the Escape key) on the progress form stops the preparation,
// and the preview closes itself.
TEST_F(PreviewFormTest, CancelOnTheProgressFormStopsAndClosesThePreview) {
  Rows(400);
  AnsiString label;
  PostToMainThread([&] {
    auto* focused = FindControl(GetFocus());
    auto* progress = focused ? dynamic_cast<TReportProgressForm*>(focused->Parent()) : nullptr;
    ASSERT_NE(progress, nullptr);
    label = progress->Label1->Caption();
    headless::press_key(VK_ESCAPE);
  });
  Print([&](TZPreviewForm* f) {
    EXPECT_EQ(f->progress_form(), nullptr);
    EXPECT_TRUE(f->report()->Terminated);
    EXPECT_FALSE(f->ToolBar1->Enabled());
    EXPECT_EQ(f->ModalResult(), mrNone);
    app.ProcessMessages();  // the posted Close command
    EXPECT_EQ(f->ModalResult(), mrCancel);
  });
  EXPECT_EQ(label, "Preparing page 1");
  EXPECT_EQ(previews, 1);
}

// Closing the progress window from its frame does nothing: the
// preparation goes on to the last page.
TEST_F(PreviewFormTest, ClosingTheProgressWindowFromItsFrameDoesNothing) {
  Rows(120);
  bool still_visible = false;
  PostToMainThread([&] {
    auto* progress = dynamic_cast<TReportProgressForm*>(FindControl(GetFocus())->Parent());
    ASSERT_NE(progress, nullptr);
    SendMessage(progress->Handle(), WM_CLOSE, 0, 0);
    still_visible = progress->Visible();
  });
  Print([&](TZPreviewForm* f) {
    EXPECT_FALSE(f->report()->Terminated);
    EXPECT_GT(f->report()->PreparedPages().Count(), 1);
    EXPECT_TRUE(f->ToolBar1->Enabled());
  });
  EXPECT_TRUE(still_visible);
}

// The application's code may free the progress form as it shows (here as
// the focus leaves the preview's scale edit for it, in a rebuild): the
// pages are still made, all of them, and nothing leaves the rebuild.
TEST_F(PreviewFormTest, APreparationGoesOnWhenTheProgressFormIsFreedAsItShows) {
  Rows(120);
  Print([&](TZPreviewForm* f) {
    int freed = 0;
    f->frScaleEdit->SetFocus();
    f->frScaleEdit->OnExit = TNotifyEvent([&freed, f](TObject*) {
      if (TReportProgressForm* progress = f->progress_form()) {
        ++freed;
        progress->Free();
      }
    });
    EXPECT_NO_THROW(Click(f->tbFontUp));
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(f->progress_form(), nullptr);
    EXPECT_FALSE(f->report()->Terminated);
    EXPECT_GT(f->report()->PreparedPages().Count(), 1);
    EXPECT_TRUE(f->ToolBar1->Enabled());
  });
}

// A click on the scale edit's button is input: the application's code that
// frees the preview meanwhile (as the list opens, or in the handling of the
// entry picked) ends that handling quietly.
TEST_F(PreviewFormTest, AScaleListWhoseHandlingFreesThePreviewEndsQuietly) {
  Rows(10);
  for (const bool in_the_pick : {false, true}) {
    SCOPED_TRACE(in_the_pick ? "in the pick" : "as the list opens");
    TGoingFlag went;
    Print([&](TZPreviewForm* f) {
      went = TGoingFlag(f);
      headless::set_popup_handler([f, in_the_pick](TComponent* menu, TPoint) -> TComponent* {
        TMenuItem* items = static_cast<TPopupMenu*>(menu)->Items();
        TMenuItem* pick = items->Items(0);
        if (!in_the_pick) {
          f->Free();
          return nullptr;
        }
        pick->OnClick = TNotifyEvent([f](TObject*) { f->Free(); });
        return pick;
      });
      EXPECT_NO_THROW(f->frScaleEdit->ButtonClick());
      headless::set_popup_handler(nullptr);
    });
    EXPECT_TRUE(went.going());
  }
}

// A second search shows the first one's dialog with its text; "From
// current" after moving to page 5 starts at the top of page 5.
TEST_F(PreviewFormTest, SearchReusesItsDialogAndStartsOnTheShownPage) {
  Rows(400);
  int dialogs = 0;
  AnsiString seen_text;
  Print(
      [&](TZPreviewForm* f) {
        ASSERT_GE(f->report()->PreparedPages().Count(), 6);
        Click(f->tbFind);
        TfrPreviewForm* w = f->frPreview->Window();
        EXPECT_EQ(w->LastFoundPage(), 0);
        EXPECT_EQ(f->frPreview->Page(), 1);
        for (int i = 0; i < 4; ++i) Click(f->tbNextPage);
        EXPECT_EQ(f->frPreview->Page(), 5);
        EXPECT_TRUE(f->tbFirstPage->Enabled());
        Click(f->tbFind);
        EXPECT_EQ(seen_text, "r2");
        // The first box of page 5 that holds the text.
        const auto& boxes = f->report()->PreparedPages()[4].Boxes;
        int first = -1;
        for (size_t i = 0; i < boxes.size() && first < 0; ++i)
          if (AnsiUpperCase(boxes[i].Text()).find("R2") != std::string::npos) first = static_cast<int>(i);
        EXPECT_EQ(w->LastFoundPage(), 4);
        EXPECT_EQ(w->LastFoundObject(), first);
        EXPECT_EQ(f->frPreview->Page(), 5);
      },
      [&](TWinControl* form) -> TModalResult {
        auto* search = dynamic_cast<TfrmPreviewSearch*>(form);
        if (!search) return mrCancel;
        ++dialogs;
        auto* edit = dynamic_cast<TEdit*>(search->FindComponent("Edit1"));
        if (dialogs == 1) {
          edit->SetText("r2");
        } else {
          seen_text = edit->Text();
          dynamic_cast<TRadioButton*>(search->FindComponent("RB2"))->SetChecked(true);
        }
        return mrOk;
      });
  EXPECT_EQ(dialogs, 2);
}

// Told of each component that joins the preview control, it frees doomed
// once the search dialog joins.
class TFreesAsTheSearchJoins : public TComponent {
 public:
  using TComponent::TComponent;
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation != opInsert || !dynamic_cast<ZervaReporting::TfrmPreviewSearch*>(component)) return;
    if (TObject* going = std::exchange(doomed, nullptr)) going->Free();
  }
  TObject* doomed = nullptr;
};

// Code told that the search dialog joins the preview may free the preview's
// window, the control and the dialog with it: the search ends there, and
// no dialog shows.
TEST_F(PreviewFormTest, ASearchWhoseDialogJoiningFreesThePreviewEndsThere) {
  Rows(100);
  int dialogs = 0;
  TGoingFlag preview_went;
  Print(
      [&](TZPreviewForm* f) {
        preview_went = TGoingFlag(f);
        auto* hearer = new TFreesAsTheSearchJoins(f->frPreview);
        hearer->doomed = f;
        Click(f->tbFind);
      },
      [&](TWinControl*) -> TModalResult {
        ++dialogs;
        return mrCancel;
      });
  EXPECT_TRUE(preview_went.going());
  EXPECT_EQ(dialogs, 0);
}

// The option dialogs of Save As and the search dialog show the current
// language's captions, not the engine's.
TEST_F(PreviewFormTest, OptionDialogsShowTheCurrentLanguage) {
  Zervacube::SetMessageLanguage("DE");
  std::vector<std::string> captions;
  int index = 1;
  headless::set_dialog_handler([&](TCommonDialog* d) {
    auto* save = dynamic_cast<TSaveDialog*>(d);
    save->SetFilterIndex(index);
    save->SetFileName((dir / "out").string());
    return true;
  });
  Print(
      [&](TZPreviewForm* f) {
        EXPECT_EQ(f->ShrinkToFit1->Caption(), "An Seitenbreite anpassen");
        EXPECT_EQ(f->tbPrint->Hint(), "Bericht drucken");
        Click(f->tbSave);
        index = 2;
        Click(f->tbSave);
        Click(f->tbFind);
      },
      [&](TWinControl* form) -> TModalResult {
        auto caption = [&](const char* name) {
          return std::string(dynamic_cast<TControl*>(form->FindComponent(name))->Caption());
        };
        captions.push_back(std::string(form->Caption()));
        if (dynamic_cast<TfrmTXTExport*>(form)) {
          captions.push_back(caption("CB3"));
          captions.push_back(caption("CB2"));
          EXPECT_FALSE(dynamic_cast<TControl*>(form->FindComponent("CB1"))->Visible());
        } else if (dynamic_cast<TfrmCSVExport*>(form)) {
          captions.push_back(caption("Label4"));
        } else {
          captions.push_back(caption("RB2"));
        }
        return mrCancel;
      });
  EXPECT_EQ(captions, (std::vector<std::string>{"Export als TXT", "Rahmen exportieren", "In OEM umwandeln",
                                                "Export als CSV", "CSV-Trennzeichen", "Text suchen",
                                                "Ab aktueller Stelle"}));
}

// Save As maps the file type to the exports: text with the options
// dialog's frames and OEM, CSV with its delimiter (";" when empty), HTML for
// the other types. A failing save keeps the previous file and shows the
// error under "Error saving report".
TEST_F(PreviewFormTest, SaveAsWritesTheChosenFormatsAndKeepsTheOldFileOnFailure) {
  struct Case {
    const char* file;
    int index;
    const char* delimiter;  // CSV only
    const char* expect;     // a piece of the file
  };
  const Case cases[] = {{"frames.txt", 1, nullptr, "\xDA\xC4"},  {"empty.csv", 2, "", "North;"},
                        {"bar.csv", 2, "|", "North|"},      {"sheet.xls", 3, nullptr, "<TABLE"},
                        {"letter.doc", 4, nullptr, "<TABLE"}, {"page.html", 5, nullptr, "</TABLE>"}};
  const Case* current = nullptr;
  headless::set_dialog_handler([&](TCommonDialog* d) {
    auto* save = dynamic_cast<TSaveDialog*>(d);
    EXPECT_EQ(save->DefaultExt(), "txt");
    save->SetFilterIndex(current->index);
    save->SetFileName((dir / current->file).string());
    return true;
  });
  Print(
      [&](TZPreviewForm* f) {
        for (const Case& c : cases) {
          current = &c;
          Click(f->tbSave);
        }
        // A failure half-way keeps what the file held.
        std::ofstream(dir / "page.html") << "old";
        grid->picture.member_hook = [](TDimAxis, int) -> AnsiString { throw Exception("disk full"); };
        current = &cases[5];
        Click(f->tbSave);
      },
      [&](TWinControl* form) -> TModalResult {
        if (dynamic_cast<TfrmTXTExport*>(form)) {
          dynamic_cast<TCheckBox*>(form->FindComponent("CB2"))->SetChecked(true);
          dynamic_cast<TCheckBox*>(form->FindComponent("CB3"))->SetChecked(true);
        } else if (dynamic_cast<TfrmCSVExport*>(form)) {
          dynamic_cast<TEdit*>(form->FindComponent("E3"))->SetText(current->delimiter);
        }
        return mrOk;
      });
  for (const Case& c : cases) {
    if (&c == &cases[5]) continue;
    SCOPED_TRACE(c.file);
    EXPECT_NE(Read(dir / c.file).find(c.expect), std::string::npos) << Read(dir / c.file);
  }
  EXPECT_EQ(Read(dir / "page.html"), "old");
  ASSERT_FALSE(headless::message_boxes().empty());
  EXPECT_EQ(headless::message_boxes().back().Text, "disk full");
  EXPECT_EQ(headless::message_boxes().back().Caption, "Error saving report");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 6);
}

// An unchanged page-setup dialog changes no margin, however often it is
// confirmed; a changed one rebuilds with the new margin.
TEST_F(PreviewFormTest, UnchangedPageSetupKeepsTheMargins) {
  component->get_page_settings()->set_margin(0, 1222);  // 44 engine units
  int change = 0;
  const int calls = headless::page_setup_calls();
  headless::set_page_setup_handler([&](PAGESETUPDLGA& record, DEVMODEA&) {
    record.rtMargin.Left += change;
    return true;
  });
  Print([&](TZPreviewForm* f) {
    for (int i = 0; i < 3; ++i) {
      Click(f->tbPageSetup);
      EXPECT_EQ(f->report()->PreparedPages()[0].Margins.Left, 44);
    }
    change = 1000;  // ten millimetres more
    Click(f->tbPageSetup);
    EXPECT_EQ(f->report()->PreparedPages()[0].Margins.Left, 80);
  });
  EXPECT_EQ(headless::page_setup_calls() - calls, 4);
}

// The preview of the picture's first page, saved for a look when
// ZERVA_FORM_PICTURES names a folder.
TEST_F(PreviewFormTest, PreviewPicture) {
  grid->picture.header = "Sales by region";
  Print([&](TZPreviewForm* f) {
    Click(f->sbFitWidth);
    auto surface = form_picture(f, "preview_form");
    ASSERT_TRUE(surface);
    EXPECT_GT(surface->Width(), 700);
  });
}

// The print button prints every prepared page at once; the print command
// asks the print dialog first (here: the current page only).
TEST_F(PreviewFormTest, PrintCommandsSendThePreparedPages) {
  Rows(120);
  Print(
      [&](TZPreviewForm* f) {
        const int pages = f->report()->PreparedPages().Count();
        Click(f->tbPrint);
        ASSERT_EQ(headless::print_jobs().size(), 1u);
        EXPECT_EQ(static_cast<int>(headless::print_jobs()[0].Pages.size()), pages);
        Click(f->tbNextPage);
        f->Print1->Click();
        ASSERT_EQ(headless::print_jobs().size(), 2u);
        EXPECT_EQ(headless::print_jobs()[1].Pages, std::vector<int>{2});
      },
      [](TWinControl* form) -> TModalResult {
        if (!dynamic_cast<TfrPrintForm*>(form)) return mrCancel;
        dynamic_cast<TRadioButton*>(form->FindComponent("RB2"))->SetChecked(true);
        return mrOk;
      });
}

// Printer setup: the report is rebuilt on the chosen printer's paper; the
// change lives in the run's settings only.
TEST_F(PreviewFormTest, PrinterSetupRebuildsOnTheChosenPaper) {
  TPrinterDevice a4, letter;
  letter.Name = "Letter printer";
  letter.PaperSize = 1;
  letter.PaperWidth = 2159;
  letter.PaperHeight = 2794;
  headless::set_printers({a4, letter});
  headless::set_dialog_handler([](TCommonDialog* d) {
    if (!dynamic_cast<TPrinterSetupDialog*>(d)) return false;
    Printer()->SetPrinterIndex(1);
    return true;
  });
  Print([&](TZPreviewForm* f) {
    EXPECT_EQ(f->report()->PreparedPages()[0].PaperSize, 9);
    Click(f->tbPrintSetup);
    const TfrPreparedPage& page = f->report()->PreparedPages()[0];
    EXPECT_EQ(page.PaperSize, 1);
    EXPECT_EQ(page.PaperWidth, 2159);
    EXPECT_TRUE(f->tbPrint->Enabled());
  });
  EXPECT_EQ(component->get_page_settings()->record().PaperSize, 9);
}
