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

  TZervaStylesheet sheet;
  TZervaStyle placeholder;
  TStyleRule* first = sheet.get_rules().Add(&placeholder, nullptr);
  TStyleRule* second = sheet.get_rules().Add(&placeholder, nullptr);
  TLoadingStylesheetData data(&sheet, &form);
  data.AddRuleStyle(first, "Styles1.Red");
  data.AddRuleStyle(second, "Styles1.Missing");
  auto cmp = std::make_unique<TComparatorCondition>(10, co_GT);
  cmp->set_stored_rule_index(0);
  data.AddCondition(std::move(cmp));
  auto stray = std::make_unique<TTrueCondition>();  // no rule index: dropped
  data.AddCondition(std::move(stray));
  auto beyond = std::make_unique<TTrueCondition>();
  beyond->set_stored_rule_index(7);
  data.AddCondition(std::move(beyond));

  ChangeCounter changes(sheet.chain());
  data.FixComponent();
  EXPECT_EQ(changes.changes, 1);
  EXPECT_EQ(first->get_style(), red);
  EXPECT_EQ(second->get_style(), nullptr);
  EXPECT_EQ(first->GetDisplayName(), "Red: Value > 10");
  EXPECT_EQ(second->GetDisplayName(), "<NULL>: False");

  TZervaStyle result;
  FakePoint point;
  FakeFact fact;
  point.value = 11;
  sheet.Fill(&result, point, &fact, AllStyledProperties);
  EXPECT_EQ(result.get_bkcolor().get_value(), clRed);
  point.value = 9;
  sheet.Fill(&result, point, &fact, AllStyledProperties);
  EXPECT_EQ(result.get_bkcolor().get_value(), clWindow);
}

TEST(LoadingStylesheetDataTest, StyleNamesAreTrimmedAndBlankOnesIgnored) {
  TComponent form(nullptr);
  auto* holder = new TZervaStyleHolder(&form);
  holder->SetName("Styles1");
  TZervaStyle* red = holder->add("Red");
  TZervaStylesheet sheet;
  TZervaStyle placeholder;
  TStyleRule* rule = sheet.get_rules().Add(&placeholder, nullptr);
  TLoadingStylesheetData data(&sheet, &form);
  data.AddRuleStyle(rule, "  Styles1.Red ");
  data.AddRuleStyle(rule, "   ");
  data.FixComponent();
  EXPECT_EQ(rule->get_style(), red);
}

}  // namespace
