// The style frames and the styles-and-rules editor's pages: the style
// editor's test, save and revert cycle, the enable toggles, the sample, the
// holder and stylesheet pages' list actions, the leave question inside the
// dialog, and an edit through the dialog that the pivot grid shows.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

#include "components/foundation/notify_chain.h"
#include "components/grid/pivot_grid/grid_view.h"
#include "components/views/view_facts.h"
#include "editors/appearance_editor_frame.h"
#include "editors/condition_frames.h"
#include "editors/page_container.h"
#include "editors/rule_editor_frame.h"
#include "editors/style_frame.h"
#include "editors/style_holder_editor_frame.h"
#include "editors/style_sample.h"
#include "editors/styles_and_rules_editor.h"
#include "editors/stylesheet_editor_frame.h"
#include "platform/classes/held.h"
#include "platform/controls/bit_btn.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/edit.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/list_box.h"
#include "platform/controls/panels.h"
#include "platform/controls/win_const.h"
#include "platform/classes/prop_info.h"
#include "styling_fixture.h"

using namespace Zervaeditors;

namespace {

// Drives the real dialog through headless input. editor belongs to this derived class, so it is
// destroyed before the holder, stylesheet and window of the base fixture.
class StyleEditorsTest : public StylingTest {
 protected:
  // The typed text names no control and goes to the focused one, so the focus comes first.
  // Selecting everything makes the text replace the old content instead of adding to it.
  static void type_into(TCustomEdit* edit, const AnsiString& text) {
    edit->SetFocus();
    edit->SelectAll();
    headless::type_text(text);
  }
  static void click(TControl* control) { headless::click(headless::screen_point(control, 4, 4)); }

  // Runs editor on object with user acting on the dialog.
  bool run(TComponent* object, const std::function<void(TfrmPageContainer*)>& user) {
    editor.set_zerva_component(object);
    // The handler stands in for the user while Execute shows the dialog. A failed ASSERT inside
    // user leaves only that function, and the handler still returns the dialog's result.
    headless::set_modal_handler([&](TWinControl* form) {
      auto* dialog = dynamic_cast<TfrmPageContainer*>(form);
      // ASSERT would return without a value, which this lambda cannot do, so the check is followed
      // by an explicit return.
      EXPECT_NE(dialog, nullptr);
      if (!dialog) return mrCancel;
      user(dialog);
      return dialog->ModalResult();
    });
    return editor.Execute();
  }
  // The page of class T in the dialog, its tab made the active one.
  template <class T>
  static T* show_page(TfrmPageContainer* d) {
    // The first page that casts to T wins. Page i and tab i belong together, so the same index
    // serves both lists.
    for (int i = 0; i < d->page_count(); ++i)
      if (auto* page = dynamic_cast<T*>(d->page(i))) {
        d->PropertyPages->SelectPage(d->PropertyPages->Pages(i));
        return page;
      }
    ADD_FAILURE() << "no such page";
    return nullptr;
  }
  // Copies the strings, so that a test can compare a whole list with a vector in one expectation.
  static std::vector<AnsiString> items(TStrings* strings) {
    std::vector<AnsiString> out;
    for (int i = 0; i < strings->Count(); ++i) out.push_back(strings->Strings(i));
    return out;
  }

  TStylesAndRulesEditor editor{nullptr};
};

}  // namespace

// Follows one style through the whole cycle: a refused Test leaves the real style alone, an
// accepted Test writes to it but stays modified, Save makes that state the one to return to, and
// Revert undoes a later Test.
TEST_F(StyleEditorsTest, StyleEditorTestsSavesAndRevertsAndRefusesADuplicateTitle) {
  auto* f = make_frame<TStyleEditFrame>(true);
  ASSERT_TRUE(f->load_style(big));
  EXPECT_EQ(f->StyleNameEdit->Text(), "Big");
  EXPECT_FALSE(f->bnSave->Enabled());
  EXPECT_FALSE(f->edFormat->Enabled());  // the style sets no format yet

  // The format edit is disabled until its check box is set, so the click must come before the
  // typing.
  click(f->cbEnableFormat);
  type_into(f->edFormat, "0.00");
  type_into(f->StyleNameEdit, "Small");
  EXPECT_TRUE(f->modified());
  EXPECT_TRUE(f->bnTest->Enabled());
  // The answer is queued before the click, because the message box opens and is answered while the
  // click is still running.
  headless::answer_message_boxes({IDOK});
  click(f->bnTest);
  ASSERT_EQ(headless::message_boxes().size(), 1u);
  EXPECT_EQ(headless::message_boxes()[0].Text,
            "Another Style with given Title already exists.\nPlease change Style Title.");
  EXPECT_EQ(big->get_title(), "Big");
  EXPECT_EQ(big->get_format().get_value(), "");  // the real style is untouched
  EXPECT_TRUE(f->modified());

  // Only the title needs correcting: the format "0.00" typed before the refusal is still in its
  // edit, so this second Test writes both values.
  type_into(f->StyleNameEdit, "Huge");
  click(f->bnTest);
  EXPECT_EQ(big->get_title(), "Huge");
  EXPECT_EQ(big->get_format().get_value(), "0.00");
  EXPECT_TRUE(f->modified());  // Test keeps it modified
  click(f->bnSave);
  EXPECT_FALSE(f->modified());
  EXPECT_FALSE(f->bnSave->Enabled());

  // Revert goes back to the saved state: the real style, the working copy
  // and the controls.
  type_into(f->edFormat, "#,##0");
  // Test puts "#,##0" into the real style, so Revert has to restore that style as well as the
  // working copy and the controls.
  click(f->bnTest);
  EXPECT_EQ(big->get_format().get_value(), "#,##0");
  click(f->bnRevert);
  EXPECT_FALSE(f->modified());
  EXPECT_EQ(big->get_format().get_value(), "0.00");
  EXPECT_EQ(f->working_copy()->get_format().get_value(), "0.00");
  EXPECT_EQ(f->edFormat->Text(), "0.00");
  EXPECT_EQ(f->TestPanel->Caption(), "-12345.68");
  // A later edit does not bring the reverted value back.
  type_into(f->edFormat, "0.000");
  click(f->bnSave);
  EXPECT_EQ(big->get_format().get_value(), "0.000");
}

TEST_F(StyleEditorsTest, UncheckingFontStyleDisablesItsTogglesAndClearsItsBit) {
  // Set before the frame loads the style, so that the font style check box starts checked and the
  // Bold toggle starts down.
  big->get_font().set_style({fsBold});
  auto* f = make_frame<TStyleEditFrame>(true);
  f->load_style(big);
  ASSERT_TRUE(f->cbEnableFontStyle->Checked());
  EXPECT_TRUE(f->btnBoldFontStyle->Down());
  EXPECT_TRUE(f->btnItalicFontStyle->Enabled());

  click(f->cbEnableFontStyle);
  // The four toggles follow the check box, while the check box itself must stay enabled so that
  // the user can turn the font style on again.
  for (TSpeedButton* toggle :
       {f->btnBoldFontStyle, f->btnItalicFontStyle, f->btnUnderlineFontStyle, f->btnStrikeOutFontStyle})
    EXPECT_FALSE(toggle->Enabled());
  EXPECT_TRUE(f->cbEnableFontStyle->Enabled());
  EXPECT_FALSE(f->working_copy()->get_enabled_properties().Contains(spropFontStyle));
  EXPECT_TRUE(big->get_enabled_properties().Contains(spropFontStyle));  // until Test or Save

  // Choosing a background colour enables it.
  f->cbBkColor->SetFocus();
  // The index is set one entry early and the last step is made with the Down key, so the choice of
  // "Red" reaches the frame as user input.
  f->cbBkColor->SetItemIndex(36);  // "Purple"
  headless::press_key(VK_DOWN);    // "Red"
  EXPECT_EQ(f->working_copy()->get_bkcolor().get_value(), 0x000000FF);
  EXPECT_TRUE(f->cbEnableBkColor->Checked());
  EXPECT_EQ(f->TestPanel->Color(), 0x000000FF);

  // Space opens the colour dialog; cancelling it changes nothing.
  int asked = 0;
  // Returning false stands for cancelling the dialog. The counter shows that it was really opened;
  // without it, an unchanged colour would prove nothing.
  headless::set_dialog_handler([&](TCommonDialog*) {
    ++asked;
    return false;
  });
  headless::press_key(VK_SPACE);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(f->working_copy()->get_bkcolor().get_value(), 0x000000FF);
  EXPECT_EQ(f->cbBkColor->Text(), "Red");
}

TEST_F(StyleEditorsTest, TheSampleShowsTheFormatsNegativeSectionAndRedWithoutAStyle) {
  TPanel panel(window.get());
  panel.SetParent(window.get());
  // The sample value is negative. With one section the format puts a minus sign before it; with
  // two, the second section formats it, so "#,##0.00;(#,##0.00)" gives brackets and no minus sign.
  const struct {
    const char* format;
    const char* shown;
  } cases[] = {{"0.00", "-12345.68"}, {"#,##0.00;(#,##0.00)", "(12,345.68)"}};
  for (const auto& c : cases) {
    big->get_format().set_value(c.format);
    show_style_sample(&panel, big);
    EXPECT_EQ(panel.Caption(), c.shown) << c.format;
    EXPECT_EQ(panel.Color(), kBigColor);
  }
  // The panel still carries the last style's colour and text, so this also shows that a null style
  // replaces both.
  show_style_sample(&panel, nullptr);
  EXPECT_EQ(panel.Color(), 0x0000FF);
  EXPECT_EQ(panel.Caption(), "");
}

// New names take the lowest free number. With 0 and 2 in use, three clicks on Add give 1, 3 and 4,
// and the style added last becomes the current one.
TEST_F(StyleEditorsTest, HolderPageNamesNewStylesInTheGapsAndDeletesToTheNeighbour) {
  holder->add("ZervaStyle0");
  holder->add("ZervaStyle2");
  run(holder.get(), [&](TfrmPageContainer* d) {
    EXPECT_EQ(d->page_count(), 1);  // a holder opens only the holder page
    auto* page = dynamic_cast<TStyleHolderEditorFrame*>(d->active_page());
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < 3; ++i) click(page->bnAdd);
    EXPECT_NE(holder->find("ZervaStyle1"), nullptr);
    EXPECT_NE(holder->find("ZervaStyle3"), nullptr);
    EXPECT_NE(holder->find("ZervaStyle4"), nullptr);
    EXPECT_EQ(page->current_style(), holder->find("ZervaStyle4"));

    // Deleting the last item selects the new last one.
    const int count = page->StyleList->Items()->Count();
    // The holder now has seven styles: Big, Small, two added above and three by the clicks. Index
    // 6 is selected, and after Delete the selection should be at index 5 of six.
    page->StyleList->SetItemIndex(count - 1);
    // Called by hand after the index was set from code, so that the page takes up the new
    // selection before Delete acts on it.
    page->OnSelectStyle(page->StyleList);
    click(page->bnDelete);
    EXPECT_EQ(page->StyleList->Items()->Count(), count - 1);
    EXPECT_EQ(page->StyleList->ItemIndex(), count - 2);
    EXPECT_EQ(page->current_style()->get_title(), page->StyleList->Items()->Strings(count - 2));
    // Cancel closes the dialog but does not take back the additions and the deletion, as the check
    // after run shows.
    d->btnCancel->Click();
  });
  EXPECT_EQ(holder->find("ZervaStyle4"), nullptr);  // list actions act at once

  // Deleting the only style leaves the editor empty and hidden.
  TOwnedPtr<TZervaStyleHolder> single{new TZervaStyleHolder(nullptr)};
  single->add("Only");
  run(single.get(), [&](TfrmPageContainer* d) {
    // The cast needs no check here, since the first part of the test showed that a holder opens
    // with the holder page alone.
    auto* page = static_cast<TStyleHolderEditorFrame*>(d->active_page());
    click(page->bnDelete);
    EXPECT_EQ(single->count(), 0);
    EXPECT_EQ(page->current_style(), nullptr);
    EXPECT_FALSE(page->bnDelete->Enabled());
    EXPECT_FALSE(page->style_editor()->Visible());
    d->btnCancel->Click();
  });
}

// With AutoSave on, leaving a modified style for another writes it without the leave question.
// Both the typed title and the format must arrive in Big.
TEST_F(StyleEditorsTest, WithAutoSaveSelectingAnotherStyleSavesWithoutAsking) {
  editor.SetAutoSave(true);
  const bool answer = run(holder.get(), [&](TfrmPageContainer* d) {
    auto* page = show_page<TStyleHolderEditorFrame>(d);
    ASSERT_EQ(page->current_style(), big);
    // The list follows the title as it is typed; the style keeps its title.
    type_into(page->style_editor()->StyleNameEdit, "Bigger");
    EXPECT_EQ(page->StyleList->Items()->Strings(page->StyleList->ItemIndex()), "Bigger");
    EXPECT_EQ(big->get_title(), "Big");
    click(page->style_editor()->cbEnableFormat);
    type_into(page->style_editor()->edFormat, "0.0");
    // Small is looked up by its title, and the handler is then called for the new index; that
    // change of selection is what saves Big.
    page->StyleList->SetItemIndex(page->StyleList->Items()->IndexOf("Small"));
    page->OnSelectStyle(page->StyleList);
    EXPECT_EQ(page->current_style(), small);
    d->btnCancel->Click();
  });
  // No answer was queued, and none may have been needed.
  EXPECT_TRUE(headless::message_boxes().empty());
  EXPECT_EQ(big->get_format().get_value(), "0.0");
  EXPECT_EQ(big->get_title(), "Bigger");
  EXPECT_TRUE(answer);  // the holder's style changed, also after Cancel
}

// The first rule moves from index 0 to 1 and then to 2. The list selection follows it, and the
// move buttons are enabled only where a move in that direction is possible.
TEST_F(StyleEditorsTest, MovingTheFirstOfThreeRulesDownTwiceMakesItLast) {
  TStyleRule* first = add_rule(std::make_unique<TTrueCondition>(), big);
  add_rule(std::make_unique<TFalseCondition>(), small);
  add_rule(std::make_unique<TComparatorCondition>(5, co_GT), big);
  const bool answer = run(sheet.get(), [&](TfrmPageContainer* d) {
    EXPECT_EQ(d->page_count(), 2);  // holder and stylesheet: no fact
    auto* page = show_page<TStylesheetEditorFrame>(d);
    ASSERT_EQ(page->current_rule(), first);
    EXPECT_FALSE(page->bnMoveUp->Enabled());
    click(page->bnMoveDown);
    click(page->bnMoveDown);
    EXPECT_EQ(first->index(), 2);
    EXPECT_EQ(page->RuleList->ItemIndex(), 2);
    // The list keeps the rule itself beside its text, so the object at index 2 proves that the
    // entry moved and not merely the selection.
    EXPECT_EQ(page->RuleList->Items()->Objects(2), first);
    EXPECT_FALSE(page->bnMoveDown->Enabled());
    EXPECT_TRUE(page->bnMoveUp->Enabled());

    // Insert and Delete in the list.
    page->RuleList->SetFocus();
    // Insert appends a fourth rule and selects it at index 3. Delete removes that one again, and
    // the selection falls back to index 2, where the moved rule stands.
    headless::press_key(VK_INSERT);
    EXPECT_EQ(sheet->get_rules().Count(), 4);
    EXPECT_EQ(page->RuleList->ItemIndex(), 3);
    headless::press_key(VK_DELETE);
    EXPECT_EQ(sheet->get_rules().Count(), 3);
    EXPECT_EQ(page->RuleList->ItemIndex(), 2);
    EXPECT_EQ(page->current_rule(), first);
    d->btnCancel->Click();
  });
  EXPECT_TRUE(answer);  // the order changed, although the dialog was cancelled
}

// The condition's value goes from 5 to 7 in the working rule only. Cancelling the leave question
// keeps the dialog open with the 7 in its edit and the real rule at 5; answering Yes saves the 7
// and closes.
TEST_F(StyleEditorsTest, OkWithAModifiedRuleAnsweredCancelKeepsTheDialogAndTheEdits) {
  TStyleRule* rule = add_rule(std::make_unique<TComparatorCondition>(5, co_GT), big);
  const bool answer = run(sheet.get(), [&](TfrmPageContainer* d) {
    auto* page = show_page<TStylesheetEditorFrame>(d);
    auto* frame = dynamic_cast<TComparatorConditionFrame*>(page->rule_editor()->condition_frame());
    ASSERT_NE(frame, nullptr);
    type_into(frame->ValueEdit, "7");
    EXPECT_TRUE(d->btnApply->Enabled());
    // The list shows the working rule's name, so it follows the typing before anything is saved.
    EXPECT_EQ(page->RuleList->Items()->Strings(0), page->rule_editor()->working_rule()->GetDisplayName());

    headless::answer_message_boxes({IDCANCEL});
    d->btnOK->Click();
    EXPECT_EQ(d->ModalResult(), mrNone);  // still open
    EXPECT_TRUE(page->rule_editor()->modified());
    EXPECT_EQ(frame->ValueEdit->Text(), "7");
    EXPECT_DOUBLE_EQ(static_cast<TComparatorCondition*>(rule->get_condition())->get_value(), 5);

    // The first answer was used up by the first OK, so the second one needs its own.
    headless::answer_message_boxes({IDYES});
    d->btnOK->Click();
    EXPECT_EQ(d->ModalResult(), mrOk);
  });
  EXPECT_TRUE(answer);
  EXPECT_DOUBLE_EQ(static_cast<TComparatorCondition*>(rule->get_condition())->get_value(), 7);
}

// At first the rule colours values of at least 10, so 16.00 is Big and 4.00 has neither colour.
// After the edit to "> 3" with Small, both 4.00 and 16.00 take Small's colour and 2.00 does not.
TEST_F(StyleEditorsTest, EditingARuleThroughTheDialogChangesTheGridsCells) {
  load_small();
  make_slice();
  add_rule(std::make_unique<TComparatorCondition>(10, co_GE), big);
  TOwnedPtr<TZervaGrid> grid{new TZervaGrid(window.get())};
  grid->SetParent(window.get());
  grid->SetBounds(0, 0, 600, 400);
  grid->HandleNeeded();
  TGridView* view = grid->get_view();
  view->set_slice(slice.get());
  view->set_stylesheet(sheet.get());
  view->get_facts()->Add("S", "")->set_visible(true);
  grid->set_active(true);

  // The background of each data cell, by its text.
  auto looks = [&] {
    // Keyed by the cell's text, so cells with equal text share one entry and the last one visited
    // counts.
    std::map<std::string, TColor> out;
    for (int col = 0; col < grid->cells_count(da_horizontal); ++col)
      for (int row = 0; row < grid->cells_count(da_vertical); ++row) {
        const TZervaStyle* style = nullptr;
        AnsiString text;
        // style is read only when cell_look returned true; otherwise it may still be null.
        if (grid->cell_look(col, row, style, text)) out[std::string(text.c_str())] = style->get_bkcolor().get_value();
      }
    return out;
  };
  std::map<std::string, TColor> before = looks();
  // Asked with count first, because the map's operator[] would insert a default colour for a text
  // that no cell shows.
  ASSERT_TRUE(before.count("16.00") && before.count("4.00"));
  EXPECT_EQ(before["16.00"], kBigColor);
  EXPECT_NE(before["4.00"], kBigColor);
  EXPECT_NE(before["4.00"], kSmallColor);

  editor.set_zerva_component(grid.get());
  headless::set_modal_handler([&](TWinControl* form) {
    auto* d = static_cast<TfrmPageContainer*>(form);
    auto* page = show_page<TStylesheetEditorFrame>(d);
    TRuleEditorFrame* rules = page->rule_editor();
    auto* frame = dynamic_cast<TComparatorConditionFrame*>(rules->condition_frame());
    EXPECT_NE(frame, nullptr);
    if (!frame) return mrCancel;
    // The holder page's style editor is open: its private copies are no
    // choice for a rule.
    for (const AnsiString& name : items(rules->cbStyleName->Items())) EXPECT_EQ(name.Pos("NeVeR"), 0) << name;
    type_into(frame->ValueEdit, "3");
    // The operator is changed with a key as well, one entry up from the loaded ">=".
    frame->cbOperator->SetFocus();
    headless::press_key(VK_UP);  // ">="  to ">"
    rules->cbStyleName->SetFocus();
    // Starts one entry above Small, so that the Down key makes the actual choice.
    rules->cbStyleName->SetItemIndex(rules->cbStyleName->Items()->IndexOf("Small") - 1);
    headless::press_key(VK_DOWN);
    EXPECT_EQ(rules->cbStyleName->Text(), "Small");
    // The rule is saved before OK, so nothing modified is left for the dialog to ask about, and no
    // answer is queued.
    click(rules->bnSave);
    click(d->btnOK);
    return d->ModalResult();
  });
  EXPECT_TRUE(editor.Execute());
  std::map<std::string, TColor> after = looks();
  EXPECT_EQ(after["4.00"], kSmallColor);
  EXPECT_EQ(after["16.00"], kSmallColor);
  EXPECT_NE(after["2.00"], kSmallColor);
}

// Works on the page alone, without the dialog, so the test itself makes the calls: offer the
// object, update the page from it, edit, then write back with UpdateObject.
TEST_F(StyleEditorsTest, TheAppearancePageEditsAFactsAppearanceWithoutTitle) {
  load_small();
  make_slice();
  TOwnedPtr<TZervaGrid> grid{new TZervaGrid(window.get())};
  TGridView* view = grid->get_view();
  view->set_slice(slice.get());
  TViewFact* fact = view->get_facts()->Add("S", "");
  TOwnedPtr<TframePropBase> page{getFrameImpl(TAppearanceEditorFrame::StaticClass(), window.get())};
  EXPECT_FALSE(page->can_edit_object(holder.get()));
  // An ASSERT, since the rest of the test makes sense only once the page accepted the fact.
  ASSERT_TRUE(page->can_edit_object(fact));
  page->SetParent(window.get());
  page->SetVisible(true);
  // The page is held by its base class, so AutoSave is set by its property name; 1 stands for
  // true.
  SetOrdProp(page.get(), GetPropInfo(page.get(), "AutoSave"), 1);
  page->UpdatePropertyPage();
  auto* editor_frame = static_cast<TAppearanceEditorFrame*>(page.get())->style_editor();
  EXPECT_FALSE(editor_frame->pnlStyleName->Visible());
  EXPECT_EQ(page->get_title(), "Fact appearance editor");
  click(editor_frame->cbEnableFormat);
  type_into(editor_frame->edFormat, "0.0");
  // The appearance has no title: only leaving the page writes it.
  EXPECT_FALSE(editor_frame->bnSave->Enabled());
  EXPECT_TRUE(page->IsModified());
  picture(page.get(), "styles_and_rules_appearance");
  // Here the edit reaches the fact's appearance: the page was modified before, and afterwards it
  // reports the object as changed.
  page->UpdateObject();
  EXPECT_EQ(fact->get_appearance()->get_format().get_value(), "0.0");
  EXPECT_TRUE(page->object_changed());
}

// Gives each rule another kind of condition, so that each picture of the stylesheet page shows a
// different condition frame. The first rule needs no selecting, as it is current when the page
// opens.
TEST_F(StyleEditorsTest, PicturesOfTheStylesAndRulesEditor) {
  add_rule(std::make_unique<TComparatorCondition>(1700, co_GE), big);
  add_rule(std::make_unique<TRangeCondition>(10, 100, TValueBounds{vb_Lower}), small);
  add_rule(std::make_unique<TFormulaCondition>("S > 100", -1, -3), small);
  big->get_font().set_style({fsBold});
  big->get_format().set_value("#,##0.00");
  auto select_rule = [](TStylesheetEditorFrame* page, int index) {
    page->RuleList->SetItemIndex(index);
    page->OnSelectRule(page->RuleList);
  };
  run(sheet.get(), [&](TfrmPageContainer* d) {
    picture(d, "styles_and_rules_holder");
    auto* page = show_page<TStylesheetEditorFrame>(d);
    picture(d, "styles_and_rules_stylesheet");
    select_rule(page, 1);
    picture(d, "styles_and_rules_range");
    select_rule(page, 2);
    picture(d, "styles_and_rules_formula");
    d->btnCancel->Click();
  });
  // Switched between the two runs, so the second dialog is shown wholly under the new language.
  Zervacube::SetMessageLanguage("DE");
  run(sheet.get(), [&](TfrmPageContainer* d) {
    picture(d, "styles_and_rules_holder_de");
    show_page<TStylesheetEditorFrame>(d);
    picture(d, "styles_and_rules_stylesheet_de");
    d->btnCancel->Click();
  });
}

// Code of another window (a timer's handler, the application's) removes
// what an open page shows: the page forgets it and applies nothing of it,
// and a page whose stylesheet or holder went shows nothing and acts on
// nothing.
TEST_F(StyleEditorsTest, PagesForgetWhatCodeRemovedWhileTheyWereOpen) {
  TStyleRule* first = add_rule(std::make_unique<TTrueCondition>(), big);
  TStyleRule* second = add_rule(std::make_unique<TFalseCondition>(), small);
  // The editor serves the stylesheet it edits: once that went, Execute ends
  // with the error naming it.
  EXPECT_THROW(run(sheet.get(), [&](TfrmPageContainer* d) {
    auto* rules = show_page<TStylesheetEditorFrame>(d);
    ASSERT_EQ(rules->current_rule(), first);
    // Deleted directly in the stylesheet, behind the page's back, while the page still shows this
    // rule.
    sheet->get_rules().Delete(first->index());
    click(rules->bnDelete);  // the rule shown went: nothing more is deleted
    // One rule is left after the direct deletion. The click must not take the second one in its
    // place, so the count stays 1.
    EXPECT_EQ(sheet->get_rules().Count(), 1);
    EXPECT_EQ(rules->current_rule(), nullptr);
    EXPECT_EQ(items(rules->RuleList->Items()), std::vector<AnsiString>{second->GetDisplayName()});
    EXPECT_FALSE(rules->rule_editor()->Visible());
    picture(d, "styles_and_rules_rule_gone");
    // The stylesheet itself still exists, so adding works although the page shows no rule at this
    // point.
    click(rules->bnAdd);
    EXPECT_EQ(sheet->get_rules().Count(), 2);

    auto* styles = show_page<TStyleHolderEditorFrame>(d);
    ASSERT_EQ(styles->current_style(), big);
    // The same case for a style: Big goes behind the page's back, and the click on Delete must
    // leave Small alone.
    holder->remove(big);
    click(styles->bnDelete);
    EXPECT_EQ(holder->count(), 1);
    EXPECT_EQ(items(styles->StyleList->Items()), std::vector<AnsiString>{"Small"});
    EXPECT_FALSE(styles->style_editor()->Visible());

    // Now the whole holder goes, so the page has nothing to add to: its list empties and Add
    // becomes disabled.
    holder.reset();
    click(styles->bnAdd);
    EXPECT_EQ(styles->StyleList->Items()->Count(), 0);
    EXPECT_FALSE(styles->bnAdd->Enabled());

    show_page<TStylesheetEditorFrame>(d);
    // The stylesheet goes last, because the steps above still need it; it is also the object being
    // edited, which is why Execute throws after the dialog is cancelled.
    sheet.reset();
    click(rules->bnAdd);
    EXPECT_EQ(rules->RuleList->Items()->Count(), 0);
    EXPECT_FALSE(rules->bnAdd->Enabled());
    d->btnCancel->Click();
  }), EInvalidOperation);
}

// Code told of a rule's going (a listener of the stylesheet) may free the
// dialog, and the rules page with it: Delete ends there, reading nothing of
// the page, and the editor answers as the dialog went, as cancelled.
TEST_F(StyleEditorsTest, DeletingARuleWhoseGoingFreesTheDialogEndsTheClick) {
  add_rule(std::make_unique<TTrueCondition>(), big);
  add_rule(std::make_unique<TFalseCondition>(), small);
  TfrmPageContainer* to_free = nullptr;
  notify_listener_t listener([&to_free](TObject*, unsigned) {
    // The pointer is cleared before Free is called, so a further notification during the freeing
    // finds null and does not free the dialog twice.
    if (TfrmPageContainer* dialog = std::exchange(to_free, nullptr)) dialog->Free();
  });
  sheet->chain().add(listener);
  editor.set_zerva_component(sheet.get());
  // Tells whether the dialog still exists, which a plain pointer could not do after the listener
  // freed it.
  THeld<TfrmPageContainer> shown;
  headless::set_modal_handler([&](TWinControl* form) {
    shown = dynamic_cast<TfrmPageContainer*>(form);
    auto* rules = show_page<TStylesheetEditorFrame>(shown);
    // Armed only now, right before the click, so that no earlier notification of the stylesheet
    // can free the dialog.
    to_free = shown;
    click(rules->bnDelete);
    // The dialog normally went during the click, so its result may be read only if it is still
    // held.
    return shown ? shown->ModalResult() : mrCancel;
  });
  EXPECT_FALSE(editor.Execute());
  // The listener and the variable it captures are locals, while the stylesheet outlives this
  // function, so it must leave the chain here.
  sheet->chain().remove(listener);
  EXPECT_TRUE(shown.went());
  EXPECT_EQ(to_free, nullptr) << "the rule's going freed the dialog";
  // The deletion itself was carried out, although its notification freed the page that had asked
  // for it.
  EXPECT_EQ(sheet->get_rules().Count(), 1);
}
