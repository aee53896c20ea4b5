/*
 * Checks how a stylesheet works out the look of a cell, and how stylesheets, rules, conditions and
 * styles stay linked while any of them changes or dies. Fill() settles each requested property
 * separately: a later rule beats an earlier one, a sheet's own rules beat those of its base, and
 * the built-in stylesheet is the base where none is given. Status texts follow the same chain of
 * bases, but only as far as the use-parent flags allow. Counters on the notification chains show
 * who hears of a change and how often, which is where several tests find their proof.
 */
#include "components/views/zerva_stylesheet.h"

#include <gtest/gtest.h>

#include "components/foundation/zerva_exceptions.h"
#include "components/views/builtin_styles.h"
#include "engine/formula/calc_error_value.h"
#include "tests/components/views/styling_fixture.h"

namespace {

// A condition that counts how often it is asked.
struct CountingCondition : TTrueCondition {
  // Eval() is const, so the counter has to be mutable.
  mutable int asked = 0;
  bool Eval(const TStyledDatapoint& p, const TStyledFact* f) const override {
    ++asked;
    return TTrueCondition::Eval(p, f);
  }
};

// The vector owns the style. The returned pointer stays valid while the vector grows, since only
// the unique_ptrs move, and it dangles once the vector is cleared.
TZervaStyle* MakeStyle(std::vector<std::unique_ptr<TZervaStyle>>& keep) {
  keep.push_back(std::make_unique<TZervaStyle>());
  return keep.back().get();
}

class StylesheetTest : public ::testing::Test {
 protected:
  TZervaStyle* style() { return MakeStyle(styles); }
  TZervaStyle filled;
  FakePoint point;
  FakeFact fact;
  // Stylesheets local to a test body are destroyed before these fixture members, so a style
  // outlives the rules using it unless a test clears the vector.
  std::vector<std::unique_ptr<TZervaStyle>> styles;
};

TEST_F(StylesheetTest, AnEmptyStylesheetTakesEverythingFromTheBuiltinRules) {
  TZervaStylesheet sheet;
  point.category = dpcTop;
  sheet.Fill(&filled, point, &fact, AllStyledProperties);
  EXPECT_EQ(filled.get_bkcolor().get_value(), clMoneyGreen);
  EXPECT_EQ(filled.get_format().get_value(), "###,###,###,##0.00");
  EXPECT_EQ(filled.get_font().Name(), "MS Sans Serif");
  // With no rule of its own the sheet still fills every requested property, and each one filled is
  // also enabled in the result.
  EXPECT_EQ(filled.get_enabled_properties(), AllStyledProperties);

  fact.modifier = fam_RANKUP;
  point.category = dpcLeaf;
  sheet.Fill(&filled, point, &fact, AllStyledProperties);
  EXPECT_EQ(filled.get_format().get_value(), "##0");
  // The same target is filled again: the green from the first call has to give way to the leaf's
  // background.
  EXPECT_EQ(filled.get_bkcolor().get_value(), clWindow);
}

TEST_F(StylesheetTest, LaterRulesAndOwnRulesWin) {
  TZervaStylesheet base;
  TZervaStylesheet sheet(nullptr, &base, false);
  TZervaStyle* red = style();
  red->get_bkcolor().set_value(clRed);
  TZervaStyle* blue = style();
  blue->get_bkcolor().set_value(clBlue);
  TZervaStyle* lime = style();
  lime->get_bkcolor().set_value(clLime);

  sheet.get_rules().Add(red, std::make_unique<TTrueCondition>());
  sheet.get_rules().Add(blue, std::make_unique<TTrueCondition>());
  // The base's rule is added last of all and still loses to the sheet's own rules; the order
  // counts only within one sheet.
  base.get_rules().Add(lime, std::make_unique<TTrueCondition>());
  sheet.Fill(&filled, point, &fact, AllStyledProperties);
  EXPECT_EQ(filled.get_bkcolor().get_value(), clBlue);

  // Moving blue to the front leaves red as the last rule, and so as the winner.
  sheet.get_rules().Move(1, 0);
  sheet.Fill(&filled, point, &fact, AllStyledProperties);
  EXPECT_EQ(filled.get_bkcolor().get_value(), clRed);

  sheet.get_rules().Clear();
  sheet.Fill(&filled, point, &fact, AllStyledProperties);
  EXPECT_EQ(filled.get_bkcolor().get_value(), clLime);
}

TEST_F(StylesheetTest, FontAttributesComeOneByOneUnlessAllSixAreStillFree) {
  TZervaStylesheet sheet;
  TZervaStyle* whole = style();
  TFont plain;
  whole->get_font().Assign(&plain);  // all six font attributes
  whole->get_font().set_style(TFontStyles{fsBold});
  whole->get_font().set_name("Whole");
  whole->get_font().set_size(20);
  whole->get_font().set_color(clGreen);
  TZervaStyle* some = style();
  some->get_font().set_color(clRed);
  some->get_font().set_size(12);
  // Only these two attributes may come from this style; the other four have to be found elsewhere.
  ASSERT_EQ(some->get_enabled_properties(), (TStyledProperties{spropFontColor, spropFontSize}));

  sheet.get_rules().Add(whole, std::make_unique<TTrueCondition>());
  sheet.get_rules().Add(some, std::make_unique<TTrueCondition>());
  sheet.Fill(&filled, point, &fact, AllStyledProperties);
  // The later rule gives colour and size. The earlier one then fills only what is still open, name
  // and bold, so its green and its 20 must not come through.
  EXPECT_EQ(filled.get_font().Color(), clRed);
  EXPECT_EQ(filled.get_font().Size(), 12);
  EXPECT_EQ(filled.get_font().Name(), "Whole");
  EXPECT_EQ(filled.get_font().Style(), TFontStyles{fsBold});

  // With only the whole font left, all six attributes are free when its rule is reached, and its
  // colour and size now count.
  sheet.get_rules().Delete(1);
  sheet.Fill(&filled, point, &fact, AllStyledProperties);
  EXPECT_EQ(filled.get_font().Color(), clGreen);
  EXPECT_EQ(filled.get_font().Size(), 20);
}

TEST_F(StylesheetTest, SkipsWithoutAskingWhereItCan) {
  TZervaStylesheet sheet;
  TZervaStyle* red = style();
  red->get_bkcolor().set_value(clRed);
  // The rule takes ownership of the condition; the raw pointer is kept only to read the counter.
  auto* counting = new CountingCondition();
  TStyleRule* rule = sheet.get_rules().Add(red, std::unique_ptr<TZervaCondition>(counting));

  ChangeCounter builtin(TZervaBuiltinStyles::Self()->stylesheet()->chain());
  ChangeCounter target(filled.chain());
  filled.get_bkcolor().set_value(clBlue);
  // Counted after the colour was set, so any further change could only come from Fill().
  const int before = target.changes;
  // With no property requested, no condition is asked, the target keeps its blue, and neither
  // chain reports anything.
  sheet.Fill(&filled, point, &fact, {});
  EXPECT_EQ(counting->asked, 0);
  EXPECT_EQ(filled.get_bkcolor().get_value(), clBlue);
  EXPECT_EQ(target.changes, before);
  EXPECT_EQ(builtin.changes, 0);

  // A rule whose style is gone is skipped; its name shows <NULL>.
  styles.clear();
  sheet.Fill(&filled, point, &fact, AllStyledProperties);
  EXPECT_EQ(counting->asked, 0);
  EXPECT_EQ(rule->GetDisplayName(), "<NULL>: True");

  // A condition that cannot apply to cells without group is not asked there.
  TZervaStyle* lime = style();
  lime->get_bkcolor().set_value(clLime);
  auto* cmp = new TComparatorCondition(0, co_GE);
  sheet.get_rules().Add(lime, std::unique_ptr<TZervaCondition>(cmp));
  point.none = true;
  point.value_reads = 0;
  sheet.Fill(&filled, point, &fact, AllStyledProperties);
  EXPECT_EQ(point.value_reads, 0);
  // The comparison would hold for a value of 0 or more, but the rule is passed over unread, so the
  // built-in background shows.
  EXPECT_EQ(filled.get_bkcolor().get_value(), clWindow);
  EXPECT_EQ(sheet.get_rules().get_item(1)->GetDisplayName(), AnsiString(lime->get_title()) + ": Value >= 0");

  EXPECT_THROW(sheet.Fill(nullptr, point, &fact, AllStyledProperties), EOLAPValueError);
  EXPECT_THROW(sheet.Fill(&filled, point, nullptr, AllStyledProperties), EOLAPValueError);
  EXPECT_THROW(sheet.get_rules().Add(nullptr, nullptr), EOLAPValueError);
}

TEST_F(StylesheetTest, StyleChangesReachTheStylesheetWhileAnyRuleUsesTheStyle) {
  TZervaStylesheet sheet;
  TZervaStyle* shared = style();
  TZervaStyle* other = style();
  sheet.get_rules().Add(shared, std::make_unique<TTrueCondition>());
  // The same style now serves two rules, so the sheet's link to it must not depend on either one
  // alone.
  sheet.get_rules().Add(shared, std::make_unique<TFalseCondition>());
  ChangeCounter changes(sheet.chain());
  sheet.get_rules().get_item(0)->set_style(other);
  // Switching the first rule to another style may itself send a change, so counting starts again
  // here.
  changes.changes = 0;
  shared->get_bkcolor().set_value(clRed);
  // The second rule still uses the shared style, so its change arrives, and only once.
  EXPECT_EQ(changes.changes, 1);
  // The last rule using the shared style goes, and from here on the sheet must no longer hear it.
  sheet.get_rules().Delete(1);
  changes.changes = 0;
  shared->get_bkcolor().set_value(clBlue);
  EXPECT_EQ(changes.changes, 0);
}

TEST_F(StylesheetTest, BaseChainsRefuseCyclesAndSurviveDeletion) {
  TZervaStylesheet* builtin = TZervaBuiltinStyles::Self()->stylesheet();
  auto top = std::make_unique<TZervaStylesheet>();
  auto middle = std::make_unique<TZervaStylesheet>(nullptr, top.get(), false);
  TZervaStylesheet bottom(nullptr, middle.get(), false);
  try {
    // Bottom is based on middle and middle on top, so basing top on bottom would close a ring.
    top->set_base_stylesheet(&bottom);
    FAIL();
  } catch (const EOLAPValueError& e) {
    EXPECT_EQ(e.ErrorCode, 1306);
  }
  middle.reset();
  // A deleted stylesheet hands its children to its own base: bottom moves up to top.
  EXPECT_EQ(bottom.get_base_stylesheet(), top.get());
  bottom.set_base_stylesheet(nullptr);
  EXPECT_EQ(bottom.get_base_stylesheet(), builtin);
}

// A stylesheet that joins, moves or leaves changes its own styles and its
// children's: they hear of it, and each parent it joins or leaves hears
// once; a sibling's styles stay as they were, and it hears nothing.
TEST_F(StylesheetTest, JoiningMovingAndLeavingReachOnlyWhatTheyChange) {
  TZervaStylesheet* builtin = TZervaBuiltinStyles::Self()->stylesheet();
  TZervaStylesheet sibling;
  TZervaStylesheet base;
  ChangeCounter heard_builtin(builtin->chain()), heard_sibling(sibling.chain()), heard_base(base.chain());
  auto moved = std::make_unique<TZervaStylesheet>();
  TZervaStylesheet child(nullptr, moved.get(), false);
  ChangeCounter heard_moved(moved->chain()), heard_child(child.chain());
  // The counters were attached after sibling and base had joined, so only the joining of moved is
  // counted; child joined moved, not the built-in sheet.
  EXPECT_EQ(heard_builtin.changes, 1);

  moved->set_base_stylesheet(&base);
  // The second message is for moved leaving the built-in sheet.
  EXPECT_EQ(heard_builtin.changes, 2);
  EXPECT_EQ(heard_base.changes, 1);
  EXPECT_EQ(heard_moved.changes, 1);
  EXPECT_EQ(heard_child.changes, 1);

  moved.reset();  // its child goes to its base
  EXPECT_EQ(child.get_base_stylesheet(), &base);
  EXPECT_EQ(heard_child.changes, 2);
  // One message came from moved joining; the two new ones are moved leaving and child joining in
  // its place.
  EXPECT_EQ(heard_base.changes, 3);
  EXPECT_EQ(heard_builtin.changes, 2);
  EXPECT_EQ(heard_sibling.changes, 0);
}

// A rule whose going frees its stylesheet (a listener told of the rule
// leaving, say) reads nothing of the condition the stylesheet freed.
TEST_F(StylesheetTest, ARuleWhoseGoingFreesItsStylesheetReadsNotItsCondition) {
  auto* sheet = new TZervaStylesheet();
  TStyleRule* rule = sheet->get_rules().Add(style(), std::make_unique<TTrueCondition>());
  // Records the sheet's destruction without touching the sheet, so it can still be asked after the
  // sheet is gone.
  const TGoingFlag sheet_went(sheet);
  notify_listener_t frees_sheet;
  frees_sheet.OnChange = [&](TObject*, unsigned) {
    // If the dying sheet reports further changes, the handler runs again; the flag keeps it from
    // freeing the sheet twice.
    if (!sheet_went.going()) sheet->Free();
  };
  sheet->chain().add(frees_sheet);
  // The rule's own destruction sets off the listener, so the sheet and the condition vanish while
  // the rule is still being torn down.
  rule->Free();
  EXPECT_TRUE(sheet_went.going());
}

TEST_F(StylesheetTest, AssignAndStandardRules) {
  TZervaStylesheet source;
  TZervaStyle* red = style();
  red->get_bkcolor().set_value(clRed);
  auto* cmp = new TComparatorCondition(5, co_GT);
  source.get_rules().Add(red, std::unique_ptr<TZervaCondition>(cmp));
  source.get_status_texts().set_use_parent(false);
  source.get_status_texts().set_status_text(cscNullValue, "nothing");

  TZervaStylesheet copy;
  ChangeCounter changes(copy.chain());
  copy.Assign(&source);
  EXPECT_EQ(changes.changes, 1);
  ASSERT_EQ(copy.get_rules().Count(), 1);
  // The copy has a condition object of its own; the equal display names below show that its
  // settings came along.
  EXPECT_NE(copy.get_rules().get_item(0)->get_condition(), cmp);
  EXPECT_EQ(copy.get_rules().get_item(0)->GetDisplayName(), source.get_rules().get_item(0)->GetDisplayName());
  EXPECT_EQ(copy.get_status_texts().get_status_text(cscNullValue), "nothing");
  // The cast gives the null pointer a definite type for the call. Assigning null resets the sheet:
  // no rules, and status texts from the parent.
  copy.Assign(static_cast<const TZervaStylesheet*>(nullptr));
  EXPECT_EQ(copy.get_rules().Count(), 0);
  EXPECT_TRUE(copy.get_status_texts().get_use_parent());

  TZervaStyleHolder holder(nullptr);
  holder.SetName("H");
  TZervaStylesheet standard;
  standard.get_rules().Add(red, std::make_unique<TTrueCondition>());
  standard.PopulateWithStandardRules(&holder);
  ASSERT_EQ(standard.get_rules().Count(), 6);
  const char* names[] = {"Default", "Grandtotal", "Total", "Subtotal", "Rank"};
  // The five standard rules go in front of the existing one. Red stays last and therefore still
  // wins over them.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(standard.get_rules().get_item(i)->get_style(), holder.find(names[i]));
  EXPECT_EQ(standard.get_rules().get_item(5)->get_style(), red);
  EXPECT_THROW(standard.PopulateWithStandardRules(nullptr), EOLAPValueError);
}

// A form whose components can be put into design mode.
struct DesignForm : TComponent {
  using TComponent::TComponent;
  void design() { SetDesigning(true); }
};

TEST_F(StylesheetTest, DefaultConditionsAndWhatAStylesheetRefuses) {
  DesignForm form(nullptr);
  auto* sheet = new TZervaStylesheet(&form);
  TStyleRule* rule = sheet->get_rules().Add(style(), nullptr);
  // A rule added without a condition gets one that is false, so it colours nothing until a real
  // condition is set.
  EXPECT_EQ(rule->get_condition()->ClassType(), TFalseCondition::StaticClass());
  // The condition belongs to the stylesheet, not to the rule that uses it.
  EXPECT_EQ(rule->get_condition()->Owner(), sheet);
  form.design();
  TStyleRule* designed = sheet->get_rules().Add(style(), nullptr);
  // In design mode the default is a formula condition instead.
  EXPECT_EQ(designed->get_condition()->ClassType(), TFormulaCondition::StaticClass());
  // A condition destroyed on its own leaves its rule without one.
  designed->get_condition()->Free();
  EXPECT_EQ(designed->peek_condition(), nullptr);
  try {
    sheet->set_microcube_persistable(false);
    FAIL();
  } catch (const EOLAPValueError& e) {
    EXPECT_EQ(e.ErrorCode, 175);
    // The message must name the class that refused the setting.
    EXPECT_NE(e.Message.find("TZervaStylesheet"), AnsiString::npos);
  }
}

TEST(StatusTextsTest, DefaultsAndAbortCodes) {
  TZervaStylesheet sheet;
  const TZervaStatusTexts& t = sheet.get_status_texts();
  EXPECT_EQ(t.get_status_text(cscNotAvailable), "#N/A");
  EXPECT_EQ(t.get_status_text(cscNoDataPoint), "");
  EXPECT_EQ(t.get_status_text(cscInvalidDim), "#DIM");
  EXPECT_EQ(t.get_status_text(cscGeneralErr), "#ERR");
  // Positive codes with no text of their own count as aborts, and the default text shows the code
  // itself.
  EXPECT_EQ(t.get_status_text(7), "#ABRT(7)");
  EXPECT_EQ(t.get_status_text(1), "#ABRT(1)");
  EXPECT_EQ(t.get_status_text(1999999999), "#ABRT(1999999999)");
  // Zero, a negative number that is no known status, and a number just above the abort range are
  // all refused.
  for (int bad : {0, -13, 2000000001}) {
    try {
      t.get_status_text(bad);
      ADD_FAILURE() << bad;
    } catch (const EOLAPOutOfRange& e) {
      EXPECT_EQ(e.ErrorCode, 287);
    }
  }
  // All abort codes share one slot, so the text stored for 5 below is also the answer for 9.
  EXPECT_EQ(TZervaStatusTexts::code2index(1), TZervaStatusTexts::code2index(1999999999));

  sheet.get_status_texts().set_use_parent(false);
  sheet.get_status_texts().set_status_text(5, "stopped %s %d");
  EXPECT_EQ(t.get_status_text(5), "stopped %s %d");  // does not fit an integer: unformatted
  sheet.get_status_texts().set_status_text(5, "stopped");
  EXPECT_EQ(t.get_status_text(9), "stopped");
  EXPECT_THROW(TZervaStatusTexts(nullptr, true), EOLAPValueError);
}

TEST(StatusTextsTest, TheUseParentChain) {
  TZervaStylesheet top;
  TZervaStylesheet middle(nullptr, &top, false);
  TZervaStylesheet bottom(nullptr, &middle, false);
  // Neither bottom, middle nor top has texts in use, so the question travels up to the built-in
  // sheet.
  EXPECT_EQ(bottom.get_status_texts().get_status_text(cscNullValue), "#NULL");

  ChangeCounter changes(middle.chain());
  middle.get_status_texts().set_status_text(cscNullValue, "(null)");
  EXPECT_EQ(changes.changes, 0);  // stored, not yet in use
  EXPECT_EQ(bottom.get_status_texts().get_status_text(cscNullValue), "#NULL");
  middle.get_status_texts().set_use_parent(false);
  // Turning the flag off brings the stored text into use, and only then is there a change to
  // report.
  EXPECT_EQ(changes.changes, 1);
  EXPECT_EQ(bottom.get_status_texts().get_status_text(cscNullValue), "(null)");
  // A text is streamed only when it is in use and was changed: middle's "(null)" is, its untouched
  // text is not, and bottom still takes its texts from the parent.
  EXPECT_TRUE(middle.get_status_texts().store_status_text(cscNullValue));
  EXPECT_FALSE(middle.get_status_texts().store_status_text(cscInfPositive));
  EXPECT_FALSE(bottom.get_status_texts().store_status_text(cscNullValue));

  TZervaStatusTexts& builtin = TZervaBuiltinStyles::Self()->stylesheet()->get_status_texts();
  // The built-in sheet ends the chain and has no parent to ask, so the request has no effect.
  builtin.set_use_parent(true);
  EXPECT_FALSE(builtin.get_use_parent());
}

}  // namespace
