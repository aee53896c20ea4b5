// The rule editor and its condition frames: each kind's frame edits its
// condition, the editor's test, save and revert cycle, invalid settings, and
// the style list following the styles' lifetimes.
#include <gtest/gtest.h>

#include "components/cube/calc_formula.h"
#include "editors/condition_frames.h"
#include "editors/rule_editor_frame.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/list_box.h"
#include "platform/controls/panels.h"
#include "platform/controls/win_const.h"
#include "styling_fixture.h"

using namespace Zervaeditors;

// A condition class derived from one of the seven.
class TTestComparator : public TComparatorCondition {
  ZERVA_CLASS(TTestComparator, TComparatorCondition)
  explicit TTestComparator(TComponent* owner = nullptr) : TComparatorCondition(owner) {}

 protected:
  // Returns the derived class itself, so that a copy made through it is still a TTestComparator
  // and not its base.
  std::unique_ptr<TZervaCondition> clone() const override { return std::make_unique<TTestComparator>(); }
};
ZERVA_PUBLISHED(TTestComparator)

namespace {

// Drives the rule editor by simulated mouse and keyboard. edit() loads a rule, and the editor then
// works on a copy, working_rule(), shown in a condition frame that suits the condition's class.
// Changes reach the real rule only through a test or a save, so the tests compare
// rule->get_condition() with the frame and the working rule before and after these steps.
class RuleEditorTest : public StylingTest {
 protected:
  // The rule editor showing rule.
  TRuleEditorFrame* edit(TStyleRule* rule) {
    editor = make_frame<TRuleEditorFrame>();
    EXPECT_TRUE(editor->load_rule(rule));
    return editor;
  }
  template <class F>
  F* frame() const {
    // Looks the frame up afresh, because a change of the condition's kind may replace it; a
    // pointer taken before such a switch must not be used after it.
    auto* f = dynamic_cast<F*>(editor->condition_frame());
    EXPECT_NE(f, nullptr);
    return f;
  }
  // Replaces the text of edit as a user does.
  static void type_into(TCustomEdit* edit, const AnsiString& text) {
    // The typed keys go to the focused control, and the selection makes them replace the old text
    // instead of adding to it.
    edit->SetFocus();
    edit->SelectAll();
    headless::type_text(text);
  }
  static void click(TControl* control) { headless::click(headless::screen_point(control, 4, 4)); }

  TRuleEditorFrame* editor = nullptr;
};

}  // namespace

TEST_F(RuleEditorTest, CellTypeFrameWritesTheCheckedKindsOnSave) {
  TStyleRule* rule = add_rule(std::make_unique<TCellTypeCondition>(TDatapointCategories{dpcLeaf}), big);
  edit(rule);
  auto* f = frame<TCellTypeConditionFrame>();
  ASSERT_EQ(f->clbCellType->Items()->Count(), 4);
  EXPECT_EQ(f->clbCellType->Items()->Strings(3), "Grandtotal");
  EXPECT_TRUE(f->clbCellType->Checked(0));
  EXPECT_FALSE(editor->bnSave->Enabled());

  f->clbCellType->SetFocus();
  // Space toggles the check of the selected item. Item 0 was checked and is cleared, items 2 and 3
  // become checked, so the leaf kind goes and dpcTop and dpcRoot are what the save writes.
  for (int item : {0, 2, 3}) {
    f->clbCellType->SetItemIndex(item);
    headless::press_key(VK_SPACE);
  }
  EXPECT_TRUE(editor->modified());
  EXPECT_TRUE(editor->bnSave->Enabled());
  auto* real = static_cast<TCellTypeCondition*>(rule->get_condition());
  EXPECT_EQ(real->get_celltypes(), TDatapointCategories{dpcLeaf});  // only the copy so far

  click(editor->bnSave);
  // Fetched again, as the save may have put another condition object into the rule.
  real = static_cast<TCellTypeCondition*>(rule->get_condition());
  EXPECT_EQ(real->get_celltypes(), (TDatapointCategories{dpcTop, dpcRoot}));
  EXPECT_FALSE(editor->modified());
  EXPECT_FALSE(editor->bnSave->Enabled());
}

TEST_F(RuleEditorTest, ComparatorValueAndOperatorAndAnUnreadableValueAppliesNothing) {
  TStyleRule* rule = add_rule(std::make_unique<TComparatorCondition>(10, co_GE), big);
  edit(rule);
  auto* f = frame<TComparatorConditionFrame>();
  EXPECT_EQ(f->ValueEdit->Text(), "10");
  ASSERT_EQ(f->cbOperator->Items()->Count(), 6);
  const char* signs[] = {"<", "\u2264", ">", "\u2265", "=", "\u2260"};  // LT LE GT GE EQ NE
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f->cbOperator->Items()->Strings(i), signs[i]);
  // The list follows the order of the operators, so co_GE is item 3. One press of Up further down
  // selects item 2, which is co_GT.
  EXPECT_EQ(f->cbOperator->ItemIndex(), 3);

  type_into(f->ValueEdit, "12.5");
  f->cbOperator->SetFocus();
  headless::press_key(VK_UP);
  // Testing writes the settings to the real rule, yet the rule still counts as modified and can be
  // saved or reverted.
  EXPECT_TRUE(editor->test_rule());
  auto* real = static_cast<TComparatorCondition*>(rule->get_condition());
  EXPECT_DOUBLE_EQ(real->get_value(), 12.5);
  EXPECT_EQ(real->get_operator(), co_GT);
  EXPECT_TRUE(editor->modified());  // Test keeps the rule modified

  // Text that is no number makes the condition invalid. Test and save then both return false, and
  // the real rule keeps the 12.5 of the last successful test.
  type_into(f->ValueEdit, "twelve");
  EXPECT_FALSE(f->condition_valid());
  // The answer is queued before the call, because the message box opens inside test_rule.
  headless::answer_message_boxes({IDOK});
  EXPECT_FALSE(editor->test_rule());
  ASSERT_FALSE(headless::message_boxes().empty());
  EXPECT_EQ(headless::message_boxes().back().Text,
            "Some properties of the condition are invalid.\nPlease verify condition properties.");
  EXPECT_FALSE(editor->save_rule());
  real = static_cast<TComparatorCondition*>(rule->get_condition());
  EXPECT_DOUBLE_EQ(real->get_value(), 12.5);
  type_into(f->ValueEdit, "3");
  EXPECT_TRUE(f->condition_valid());
}

TEST_F(RuleEditorTest, RangeBoundsAndTheirInclusion) {
  TStyleRule* rule = add_rule(std::make_unique<TRangeCondition>(1, 5, TValueBounds{vb_Lower, vb_Upper}), big);
  edit(rule);
  auto* f = frame<TRangeConditionFrame>();
  EXPECT_EQ(f->LowerBoundEdit->Text(), "1");
  EXPECT_EQ(f->UpperBoundEdit->Text(), "5");
  EXPECT_TRUE(f->cbLowerBound->Checked());

  // Both bounds start as included; this click clears the lower one, which leaves vb_Upper alone in
  // the saved set.
  click(f->cbLowerBound);
  type_into(f->UpperBoundEdit, "7.25");
  // One unreadable bound is enough to make the whole condition invalid, although the upper bound
  // of 7.25 is fine.
  type_into(f->LowerBoundEdit, "low");
  EXPECT_FALSE(f->condition_valid());
  type_into(f->LowerBoundEdit, "2");
  EXPECT_TRUE(editor->save_rule());
  auto* real = static_cast<TRangeCondition*>(rule->get_condition());
  EXPECT_EQ(real->get_include_bounds(), TValueBounds{vb_Upper});
  // The argument picks the bound: false the lower, true the upper.
  EXPECT_DOUBLE_EQ(real->get_bound(false), 2);
  EXPECT_DOUBLE_EQ(real->get_bound(true), 7.25);
}

// Follows one rule through a change of kind. The switch alters the working rule, Test carries it
// to the real rule, and Revert brings back the rank condition in both the rule and the frame, even
// though the test had already replaced it.
TEST_F(RuleEditorTest, SwitchingRankToTrueReplacesTheFrameAndRevertRestoresIt) {
  TStyleRule* rule = add_rule(std::make_unique<TRankCondition>(true, false), big);
  edit(rule);
  auto* rank = frame<TRankConditionFrame>();
  EXPECT_TRUE(rank->RankUp->Checked());
  EXPECT_FALSE(rank->RankDown->Checked());
  ASSERT_EQ(editor->cbConditionType->ItemIndex(), 2);
  EXPECT_EQ(editor->cbConditionType->Text(), "Rank Condition");

  editor->cbConditionType->SetFocus();
  // The rank condition is item 2, so two presses of Up pass item 1 (False) and end at item 0
  // (True).
  headless::press_key(VK_UP);
  headless::press_key(VK_UP);
  EXPECT_EQ(editor->cbConditionType->Text(), "True Condition");
  EXPECT_EQ(editor->condition_frame()->ClassType(), TNonEditConditionFrame::StaticClass());
  EXPECT_TRUE(editor->modified());
  EXPECT_EQ(editor->working_rule()->get_condition()->ClassType(), TTrueCondition::StaticClass());
  // Switching to False keeps the same frame.
  TConditionPartEditor* non_edit = editor->condition_frame();
  headless::press_key(VK_DOWN);
  // Compares the pointers: True and False are served by one frame, which is kept and not made
  // again.
  EXPECT_EQ(editor->condition_frame(), non_edit);

  EXPECT_TRUE(editor->test_rule());
  // The real rule takes the kind selected last, False, and not the True that was selected on the
  // way.
  EXPECT_EQ(rule->get_condition()->ClassType(), TFalseCondition::StaticClass());

  click(editor->bnRevert);
  ASSERT_EQ(rule->get_condition()->ClassType(), TRankCondition::StaticClass());
  // Index 1 is the upward rank and index 0 the downward one, matching the two constructor
  // arguments true and false.
  EXPECT_TRUE(static_cast<TRankCondition*>(rule->get_condition())->get_rank(1));
  EXPECT_FALSE(static_cast<TRankCondition*>(rule->get_condition())->get_rank(0));
  EXPECT_EQ(editor->cbConditionType->ItemIndex(), 2);
  EXPECT_EQ(editor->condition_frame()->ClassType(), TRankConditionFrame::StaticClass());
  EXPECT_FALSE(editor->modified());

  // The rank frame's own settings.
  click(frame<TRankConditionFrame>()->RankDown);
  EXPECT_TRUE(editor->modified());
  EXPECT_TRUE(editor->save_rule());
  EXPECT_TRUE(static_cast<TRankCondition*>(rule->get_condition())->get_rank(0));
}

TEST_F(RuleEditorTest, FormulaStatusLimitsFromItemsNumbersAndNames) {
  TStyleRule* rule = add_rule(std::make_unique<TFormulaCondition>("S > 1", 7, 7), big);
  edit(rule);
  auto* f = frame<TFormulaConditionFrame>();
  EXPECT_EQ(f->FormulaEdit->Text(), "S > 1");
  // Item i stands for the status code -i, so the 13 items cover 0 down to -12. A positive code has
  // no item and is shown as a number.
  ASSERT_EQ(f->cbStatusMin->Items()->Count(), 13);
  EXPECT_EQ(f->cbStatusMax->ItemIndex(), -1);  // an abort code: its number, no item
  EXPECT_EQ(f->cbStatusMax->Text(), "7");
  EXPECT_TRUE(f->condition_valid());

  f->cbStatusMin->SetFocus();
  // Selects item 2 from code; the key press that follows moves to item 3 as a user would, and that
  // is the change the frame passes on as -3.
  f->cbStatusMin->SetItemIndex(2);
  headless::press_key(VK_DOWN);  // the fourth item: -3
  // This pointer is used again after the maximum is typed: editing the limits changes the working
  // condition in place.
  auto* working = static_cast<TFormulaCondition*>(editor->working_rule()->get_condition());
  EXPECT_EQ(working->get_status(0), -3);
  // The maximum follows the condition's ordering and is shown as it is now.
  const int max = working->get_status(1);
  // What the combo box should show depends on the sign: a maximum of -3 selects item 3, while a
  // positive one such as 7 appears as plain text.
  if (max <= 0)
    EXPECT_EQ(f->cbStatusMax->ItemIndex(), -max);
  else
    EXPECT_EQ(f->cbStatusMax->Text(), IntToStr(max));

  type_into(f->cbStatusMax, "nonsense");
  EXPECT_FALSE(f->condition_valid());
  // The name of a status is accepted as well as a number. It is read back as -1, stored in the
  // working condition and matched to item 1.
  type_into(f->cbStatusMax, StatusCodeToString(-1));
  EXPECT_TRUE(f->condition_valid());
  EXPECT_EQ(working->get_status(1), -1);
  EXPECT_EQ(f->cbStatusMax->ItemIndex(), 1);  // the typed name snapped to its item

  type_into(f->FormulaEdit, "S > 2");
  EXPECT_TRUE(editor->save_rule());
  EXPECT_EQ(static_cast<TFormulaCondition*>(rule->get_condition())->get_formula(), "S > 2");
}

TEST_F(RuleEditorTest, FramesAcceptTheirClassesAndSubclassesButNonEditOnlyTheTwo) {
  TStyleRule* rule = add_rule(std::make_unique<TComparatorCondition>(1, co_EQ), big);
  edit(rule);
  auto* comparator = frame<TComparatorConditionFrame>();
  // A frame accepts a subclass of its condition, but not an unrelated kind such as the range
  // condition.
  EXPECT_TRUE(comparator->can_edit_class(TTestComparator::StaticClass()));
  EXPECT_FALSE(comparator->can_edit_class(TRangeCondition::StaticClass()));
  TTestComparator sub;
  EXPECT_TRUE(comparator->can_edit_condition(&sub));
  EXPECT_FALSE(comparator->can_edit_condition(nullptr));

  auto* non_edit = CreateStored<TNonEditConditionFrame>(window.get());
  EXPECT_TRUE(non_edit->can_edit_class(TTrueCondition::StaticClass()));
  EXPECT_TRUE(non_edit->can_edit_class(TFalseCondition::StaticClass()));
  // Neither True nor False, so the frame without settings refuses it.
  EXPECT_FALSE(non_edit->can_edit_class(TRankCondition::StaticClass()));
  EXPECT_EQ(non_edit->ComponentCount(), 0);  // the empty layout

  // A rule of the derived class is edited in its base class's frame.
  TStyleRule* derived = add_rule(std::make_unique<TTestComparator>(), small);
  EXPECT_TRUE(editor->load_rule(derived));
  EXPECT_EQ(editor->condition_frame()->ClassType(), TComparatorConditionFrame::StaticClass());
}

TEST_F(RuleEditorTest, ACancelledLeaveKeepsTheModifiedRule) {
  TStyleRule* first = add_rule(std::make_unique<TComparatorCondition>(1, co_EQ), big);
  TStyleRule* second = add_rule(std::make_unique<TTrueCondition>(), small);
  edit(first);
  type_into(frame<TComparatorConditionFrame>()->ValueEdit, "4");
  // Leaving a modified rule asks first, and this answer refuses to leave. load_rule returns false
  // and the edited rule, its modified state and the typed 4 all stay.
  headless::answer_message_boxes({IDCANCEL});
  EXPECT_FALSE(editor->load_rule(second));
  EXPECT_EQ(headless::message_boxes().back().Text, "Rule has been modified.\nDo you want to save changes?");
  EXPECT_EQ(editor->edited_rule(), first);
  EXPECT_TRUE(editor->modified());
  EXPECT_EQ(frame<TComparatorConditionFrame>()->ValueEdit->Text(), "4");

  // Yes saves before it loads: the first rule gets the 4 and then the second one is shown.
  headless::answer_message_boxes({IDYES});
  EXPECT_TRUE(editor->load_rule(second));
  EXPECT_DOUBLE_EQ(static_cast<TComparatorCondition*>(first->get_condition())->get_value(), 4);
  EXPECT_TRUE(editor->load_rule(second));  // the same rule never asks
  // Two questions in all, one answered Cancel and one Yes. Loading the rule already shown added
  // none.
  EXPECT_EQ(headless::message_boxes().size(), 2u);
}

TEST_F(RuleEditorTest, TheStyleListFollowsTheStylesAndOnlyTheStyleInUseClearsTheRule) {
  TStyleRule* first = add_rule(std::make_unique<TTrueCondition>(), big);
  TStyleRule* second = add_rule(std::make_unique<TTrueCondition>(), small);
  edit(first);
  EXPECT_EQ(editor->cbStyleName->Text(), "Big");
  EXPECT_EQ(editor->StyleTestPanel->Color(), kBigColor);
  // The first rule was not modified, so the editor changes to the second without a question.
  EXPECT_TRUE(editor->load_rule(second));
  EXPECT_EQ(editor->cbStyleName->Text(), "Small");

  // The first rule's style is no concern of the editor any more.
  holder->remove(big);
  // Removing the style that the first rule used leaves the working rule, which belongs to the
  // second one, and the shown name as they were.
  EXPECT_EQ(editor->working_rule()->get_style(), small);
  EXPECT_EQ(editor->cbStyleName->Text(), "Small");

  // A change of the style in use shows in the sample.
  small->get_bkcolor().set_value(0x00FF8080);
  // The sample follows the style object itself; the rule is not loaded again.
  EXPECT_EQ(editor->StyleTestPanel->Color(), 0x00FF8080);

  // This style is in use. Its removal clears the style of the working rule, takes the name out of
  // the list and leaves nothing selected, so the editor keeps no pointer to a style that has gone.
  holder->remove(small);
  EXPECT_EQ(editor->working_rule()->get_style(), nullptr);
  EXPECT_EQ(editor->cbStyleName->ItemIndex(), -1);
  EXPECT_EQ(editor->cbStyleName->Items()->IndexOf("Small"), -1);
  EXPECT_EQ(editor->StyleTestPanel->Color(), 0x0000FF);  // no style: red
}
