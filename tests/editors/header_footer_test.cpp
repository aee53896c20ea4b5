// The header/footer editor on a pivot grid: what OK writes, which changes
// the grid hears of, and the rich text's Enter.
#include <gtest/gtest.h>

#include <functional>

#include "components/foundation/forms/re_editor.h"
#include "components/foundation/zerva_exceptions.h"
#include "editors/header_footer_editor.h"
#include "editors/header_footer_frame.h"
#include "editors/page_container.h"
#include "editors_fixture.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/edit.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/panels.h"
#include "platform/controls/rich_edit.h"
#include "platform/controls/win_const.h"

using namespace Zervaeditors;

namespace {

// Connects a recording grid to the editor and plays the user through a modal handler. The base
// fixture is constructed first and destroyed last, so its application object and package scope
// surround the whole life of the grid and the editor.
class HeaderFooterTest : public EditorsTest {
 protected:
  // Runs before SetUp, so the editor is created before the fixture sets the message language.
  HeaderFooterTest() {
    grid->SetName("Grid1");
    editor.SetName("HeaderFooterEditor1");
    editor.set_zerva_component(grid.get());
    reset_header();
  }

  // The grid's default header with one line of text; nothing heard yet.
  void reset_header() {
    // The record is cleared last, so that changes made by this preparation do not count as the
    // editor's.
    header()->init();
    header()->get_text()->SetText("Sales report");
    grid->changes.clear();
  }
  THeaderSettings* header() const { return grid->get_header(); }
  TFooterSettings* footer() const { return grid->get_footer(); }

  // Runs the editor with user acting on the dialog and its first page.
  bool run(const std::function<void(TfrmPageContainer*, TframeFooter*)>& user) {
    // The handler refers to user by reference and stays installed after run returns, so a dialog
    // opened later needs a handler of its own.
    headless::set_modal_handler([&](TWinControl* form) {
      auto* dialog = dynamic_cast<TfrmPageContainer*>(form);
      // An ASSERT would not compile here, as it returns without a value from a lambda that must
      // give a modal result; hence the expectation followed by an explicit cancel.
      EXPECT_NE(dialog, nullptr);
      if (!dialog) return mrCancel;
      // The header's page is also handled through the TframeFooter pointer; tests that care which
      // page they got compare its ClassType.
      user(dialog, static_cast<TframeFooter*>(dialog->active_page()));
      // Passes on what the clicked button left in the dialog. A user function that clicks no
      // button hands back the result as it stood.
      return dialog->ModalResult();
    });
    return editor.Execute();
  }

  // Declared before the editor, so the editor is destroyed first, while the grid it refers to
  // still exists.
  TOwnedPtr<TRecordingGrid> grid{new TRecordingGrid(nullptr)};
  THeaderFooterEditor editor{nullptr};
};

}  // namespace

TEST_F(HeaderFooterTest, HeightFiftyAndOkSetsTheHeightWithOneChangeNotification) {
  const bool answer = run([](TfrmPageContainer* d, TframeFooter* page) {
    EXPECT_EQ(page->ClassType(), TframeHeader::StaticClass());
    EXPECT_EQ(page->edHeight->Text(), "-1");  // automatic height shown as it is
    // Loading set the edit, the check boxes and the text: no user change.
    EXPECT_FALSE(page->IsModified());
    EXPECT_FALSE(d->btnApply->Enabled());
    page->edHeight->SetText("50");
    d->btnOK->Click();
  });
  EXPECT_TRUE(answer);
  EXPECT_EQ(header()->get_height_prop(), 50);
  // Comparing the whole vector checks the flag and the count together: a second notification would
  // fail the test even with the same flag.
  EXPECT_EQ(grid->changes, std::vector<unsigned>{0x100});  // the unchanged text is not rewritten
  EXPECT_EQ(footer()->get_height_prop(), -1);  // the footer's page was never left
}

TEST_F(HeaderFooterTest, CancelOnAModifiedPageWritesNothingAndReportsNoChange) {
  // 30 differs from both the automatic -1 and the 50 typed below, so either a reset or a leaked
  // edit would show.
  header()->set_height_prop(30);
  grid->changes.clear();
  const bool answer = run([](TfrmPageContainer* d, TframeFooter* page) {
    page->edHeight->SetText("50");
    page->cbVisible->SetChecked(true);
    EXPECT_TRUE(page->IsModified());
    d->btnCancel->Click();
  });
  EXPECT_FALSE(answer);
  EXPECT_EQ(header()->get_height_prop(), 30);
  EXPECT_FALSE(header()->get_visible());
  EXPECT_TRUE(grid->changes.empty());
}

TEST_F(HeaderFooterTest, EachSettingReachesTheGridAndOnlyLayoutChangesAreAnnounced) {
  // Each row changes one control, then checks the stored value and the number of notifications. A
  // typed height of 500 is stored as 200 and announced once; the export switch alone is stored
  // without any announcement.
  const struct {
    const char* name;
    std::function<void(TframeFooter*)> change;
    std::function<bool(THeaderSettings*)> stored;
    size_t notifications;
  } cases[] = {
      {"UseOnExportAlone", [](TframeFooter* p) { p->cbUseOnExport->SetChecked(false); },
       [](THeaderSettings* s) { return !s->get_use_on_export(); }, 0},
      {"Visible", [](TframeFooter* p) { p->cbVisible->SetChecked(true); },
       [](THeaderSettings* s) { return s->get_visible(); }, 1},
      {"AboveTitle", [](TframeFooter* p) { p->rbAbove->SetChecked(true); },
       [](THeaderSettings* s) { return s->get_above_title(); }, 1},
      {"HeightBeyondTheRange", [](TframeFooter* p) { p->edHeight->SetText("500"); },
       [](THeaderSettings* s) { return s->get_height_prop() == 200; }, 1},
      {"RichText",
       [](TframeFooter* p) {
         // Selecting everything first makes the new text replace the old line instead of being
         // inserted into it.
         p->editor()->RichEdit1->SelectAll();
         p->editor()->RichEdit1->SetSelText("Quarterly sales");
       },
       [](THeaderSettings* s) { return AnsiString(s->get_text()->Text()).Pos("Quarterly sales") > 0; },
       1},
  };
  for (const auto& c : cases) {
    // All rows share one grid, so each starts from the default header; otherwise the visibility
    // set by one row would carry over into the next.
    reset_header();
    EXPECT_TRUE(run([&](TfrmPageContainer* d, TframeFooter* page) {
      c.change(page);
      EXPECT_TRUE(d->btnApply->Enabled()) << c.name;
      d->btnOK->Click();
    })) << c.name;
    EXPECT_TRUE(c.stored(header())) << c.name;
    EXPECT_EQ(grid->changes.size(), c.notifications) << c.name;
  }
}

TEST_F(HeaderFooterTest, EnterInTheRichTextMakesANewLineAndDoesNotApply) {
  run([](TfrmPageContainer* d, TframeFooter* page) {
    TRichEdit* edit = page->editor()->RichEdit1;
    edit->SetFocus();
    // Position 5 is right behind "Sales", so Enter splits the single line in two.
    edit->SetSelStart(5);
    const int lines = edit->Lines()->Count();
    headless::press_key(VK_RETURN);
    EXPECT_EQ(edit->Lines()->Count(), lines + 1);
    // Still no modal result, so Enter did not reach the dialog's default button.
    EXPECT_EQ(d->ModalResult(), mrNone);
    EXPECT_TRUE(page->IsModified());
    EXPECT_TRUE(d->btnApply->Enabled());  // the text changed; nothing applied
    // With WM_GETDLGCODE a dialog asks a control which keys it wants for itself; the answer is
    // what keeps Enter in the edit.
    TMessage ask{WM_GETDLGCODE, 0, 0, 0};
    edit->WindowProc()(ask);
    EXPECT_EQ(ask.Result, 0x8D);
    d->btnCancel->Click();
  });
  // Cancelling drops the added line break, so the stored text is still the one reset_header wrote.
  EXPECT_EQ(AnsiString(header()->get_text()->Text()).Trim(), "Sales report");
  EXPECT_TRUE(grid->changes.empty());
}

TEST_F(HeaderFooterTest, ACancelledCustomColourLeavesColourAndPageAsTheyWere) {
  header()->set_bk_color(0x00C0C0C0);
  grid->changes.clear();
  run([](TfrmPageContainer* d, TframeFooter* page) {
    EXPECT_EQ(page->cbBkColor->ItemIndex(), 31);  // "LtGray"
    page->cbBkColor->SetItemIndex(43);
    // The handler is called directly, after the index is set in code, to play the user's pick. No
    // dialog handler is installed yet, so the colour dialog counts as cancelled and the index
    // returns from 43 to 31.
    page->cbBkColorChange(page->cbBkColor);  // "Custom Color ...", dialog cancelled
    EXPECT_EQ(page->current_color(), 0x00C0C0C0);
    EXPECT_EQ(page->cbBkColor->ItemIndex(), 31);
    EXPECT_FALSE(page->IsModified());

    headless::set_dialog_handler([](TCommonDialog* dialog) {
      auto* colors = dynamic_cast<TColorDialog*>(dialog);
      EXPECT_EQ(colors->Color(), 0x00C0C0C0);  // opens on the colour in use
      colors->SetColor(0x00123456);
      return true;
    });
    // The key is passed by reference: the handler opens the colour dialog and sets the key to 0,
    // which marks it as used up.
    char space = ' ';
    page->cbBkColorKeyPress(page->cbBkColor, space);
    EXPECT_EQ(space, 0);
    EXPECT_EQ(page->current_color(), 0x00123456);
    // The rich text shows the new colour at once, before OK writes it to the header.
    EXPECT_EQ(page->editor()->RichEdit1->Color(), 0x00123456);
    EXPECT_EQ(page->cbBkColor->ItemIndex(), 43);
    EXPECT_TRUE(page->IsModified());
    d->btnOK->Click();
  });
  EXPECT_EQ(header()->get_bk_color(), 0x00123456);
}

TEST_F(HeaderFooterTest, PagesFollowEnabledPagesAndTheEditorAcceptsOnlyGrids) {
  editor.SetEnabledPages({cppFooterSettings});
  run([](TfrmPageContainer* d, TframeFooter* page) {
    EXPECT_EQ(d->page_count(), 1);
    EXPECT_EQ(page->ClassType(), TframeFooter::StaticClass());
    EXPECT_FALSE(page->gbAboveTitle->Visible());
    EXPECT_EQ(d->Caption(), "Zerva Header/Footer Editor");
  });

  editor.SetEnabledPages({});
  // Caught by hand instead of with EXPECT_THROW, because the error code has to be checked too;
  // FAIL is reached only if Execute returns.
  try {
    editor.Execute();
    FAIL();
  } catch (const EOLAPComponentError& e) {
    EXPECT_EQ(e.ErrorCode, 6521);
  }

  TComponent not_a_grid(nullptr);
  EXPECT_THROW(editor.set_zerva_component(&not_a_grid), EComponentError);
  // A refused component leaves the earlier connection in place.
  EXPECT_EQ(editor.get_zerva_component(), grid.get());

  // The caption needs storing only when it differs from the title in the current language. The
  // editor keeps its English caption, so the answer turns from false to true once the language is
  // German.
  EXPECT_FALSE(editor.store_caption());
  editor.set_page_visible(static_cast<TZHeaderFooterEditorPage>(7), true);  // ignored
  EXPECT_TRUE(editor.EnabledPages().Empty());
  Zervacube::SetMessageLanguage("DE");
  EXPECT_TRUE(editor.store_caption());  // the English title typed in another language
}

TEST_F(HeaderFooterTest, PicturesOfTheDialogWithBothPages) {
  header()->set_bk_color(0x00E0FFFF);
  run([](TfrmPageContainer* d, TframeFooter*) {
    picture(d, "header_footer_editor_header");
    // The footer's page has to be selected before its picture is taken, as the dialog opens on the
    // header's.
    d->PropertyPages->SelectPage(d->PropertyPages->Pages(1));
    picture(d, "header_footer_editor_footer");
  });
  Zervacube::SetMessageLanguage("DE");  // longer texts
  run([](TfrmPageContainer* d, TframeFooter*) { picture(d, "header_footer_editor_header_de"); });
}

TEST_F(HeaderFooterTest, TheDialogAndItsPagesSpeakTheCurrentLanguage) {
  Zervacube::SetMessageLanguage("DE");
  // A new editor is made after the language switch, because the fixture's own was created earlier
  // and keeps its English caption. That is also why run, which drives the fixture's editor, is not
  // used here.
  THeaderFooterEditor german(nullptr);
  german.set_zerva_component(grid.get());
  headless::set_modal_handler([](TWinControl* form) {
    auto* d = static_cast<TfrmPageContainer*>(form);
    auto* page = static_cast<TframeFooter*>(d->active_page());
    EXPECT_EQ(d->Caption(), "Zerva Kopf-/Fußzeilen-Editor");
    EXPECT_EQ(d->PropertyPages->Pages(0)->Caption(), "Kopfzeileneinstellungen");
    EXPECT_EQ(page->cbVisible->Caption(), "Sichtbar");
    EXPECT_EQ(page->rbAbove->Caption(), "Über dem Titel");
    EXPECT_EQ(d->btnCancel->Caption(), "Abbrechen");
    return mrCancel;
  });
  EXPECT_FALSE(german.Execute());
}
