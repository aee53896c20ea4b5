/*
 * Checks how a loaded stylesheet is put together: style names and conditions are collected beside
 * the rules, and FixComponent() joins them afterwards. Names are looked up in a style holder on
 * the same form; conditions go to the rule at their stored index. The finished sheet then fills a
 * style.
 */
#include "components/views/loading_stylesheet_data.h"

#include <gtest/gtest.h>

#include "components/views/builtin_styles.h"
#include "tests/components/views/styling_fixture.h"

namespace {

TEST(LoadingStylesheetDataTest, ResolvesStyleNamesAndHandsConditionsToTheirRules) {
  TComponent form(nullptr);
  form.SetName("Form1");
  auto* holder = new TZervaStyleHolder(&form);
  holder->SetName("Styles1");
  TZervaStyle* red = holder->add("Red");
  red->get_bkcolor().set_value(clRed);

  auto* owned = new TZervaStylesheet(&form);
  TZervaStylesheet& sheet = *owned;
  TZervaStyle placeholder;
  TStyleRule* first = sheet.get_rules().Add(&placeholder, nullptr);
  TStyleRule* second = sheet.get_rules().Add(&placeholder, nullptr);
  TLoadingStylesheetData data(&sheet);
  data.AddRuleStyle(first, " Styles1.Red ");
  data.AddRuleStyle(second, "Styles1.Missing");
  data.AddRuleStyle(second, "  ");  // nothing to remember
  auto* cmp = new TComparatorCondition(&sheet);
  cmp->init(10, co_GT);
  cmp->set_stored_rule_index(0);
  data.AddCondition(cmp);
  auto* stray = new TTrueCondition(&sheet);  // no rule index: dropped
  data.AddCondition(stray);
  auto* beyond = new TTrueCondition(&sheet);
  // There are two rules, so index 7 matches none and the condition is dropped.
  beyond->set_stored_rule_index(7);
  data.AddCondition(beyond);
  const int components = sheet.ComponentCount();

  // Attached after the setup, so the counter sees FixComponent() alone: the whole repair is
  // announced as one change.
  ChangeCounter changes(sheet.chain());
  data.FixComponent();
  EXPECT_EQ(changes.changes, 1);
  EXPECT_EQ(first->get_style(), red);
  EXPECT_EQ(second->get_style(), nullptr);
  EXPECT_EQ(first->GetDisplayName(), "Red: Value > 10");
  EXPECT_EQ(second->GetDisplayName(), "<NULL>: False");
  // Two dropped conditions are gone; the second rule made its default one.
  EXPECT_EQ(sheet.ComponentCount(), components - 1);

  TZervaStyle result;
  FakePoint point;
  FakeFact fact;
  point.value = 11;
  sheet.Fill(&result, point, &fact, AllStyledProperties);
  EXPECT_EQ(result.get_bkcolor().get_value(), clRed);
  // 9 > 10 fails and the second rule's condition is False, so no rule sets the colour.
  point.value = 9;
  sheet.Fill(&result, point, &fact, AllStyledProperties);
  EXPECT_EQ(result.get_bkcolor().get_value(), clWindow);
}

}  // namespace
