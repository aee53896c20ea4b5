#include "components/views/builtin_styles.h"

#include <gtest/gtest.h>

#include "components/foundation/zerva_exceptions.h"
#include "platform/rtl/exception.h"
#include "tests/components/views/styling_fixture.h"

namespace {

TEST(BuiltinStylesTest, TheTableAsShipped) {
  TZervaBuiltinStyles& b = *TZervaBuiltinStyles::Self();
  ASSERT_EQ(b.count(), 6);
  const char* names[] = {"GlobalDefault", "GlobalGrandtotal", "GlobalTotal",
                         "GlobalSubtotal", "GlobalRank",   "{StyleError}"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(b[i]->get_title(), names[i]);

  TZervaBuiltinStyle* def = b["GlobalDefault"];
  EXPECT_EQ(def->get_enabled_properties(), AllStyledProperties);
  EXPECT_EQ(def->get_bkcolor().get_value(), clWindow);
  EXPECT_EQ(def->get_font().Name(), "MS Sans Serif");
  EXPECT_EQ(def->get_font().Size(), 8);
  EXPECT_EQ(def->get_font().Color(), clWindowText);
  EXPECT_EQ(def->get_font().Charset(), DEFAULT_CHARSET);
  EXPECT_EQ(def->get_format().get_value(), "###,###,###,##0.00");
  EXPECT_EQ(def->get_alignment().get_value(), taRightJustify);

  struct Total {
    const char* name;
    TColor color;
  } totals[] = {{"GlobalGrandtotal", clInfoBk}, {"GlobalTotal", clMoneyGreen}, {"GlobalSubtotal", clCream}};
  for (const Total& t : totals) {
    EXPECT_EQ(b[t.name]->get_enabled_properties(), TStyledProperties{spropBkColor}) << t.name;
    EXPECT_EQ(b[t.name]->get_bkcolor().get_value(), t.color) << t.name;
  }
  EXPECT_EQ(b["GlobalRank"]->get_enabled_properties(), TStyledProperties{spropFormat});
  EXPECT_EQ(b["GlobalRank"]->get_format().get_value(), "##0");

  TZervaBuiltinStyle* error = b[5];
  EXPECT_EQ(error->get_enabled_properties(), AllStyledProperties);
  EXPECT_EQ(error->get_bkcolor().get_value(), clBlack);
  EXPECT_EQ(error->get_format().get_value(), "'#STY'");
  EXPECT_EQ(error->get_font().Color(), clYellow);
  EXPECT_EQ(error->get_font().Style(), TFontStyles{fsBold});

  TZervaBuiltinStylesheet* sheet = b.stylesheet();
  EXPECT_EQ(sheet->name(), "BuiltinStylesheet");
  ASSERT_EQ(sheet->get_rules().Count(), 5);
  const char* conditions[] = {"True", "Cell is Root", "Cell is Top", "Cell is Node", "Rank(Up,Down)"};
  for (int i = 0; i < 5; ++i) {
    TStyleRule* rule = sheet->get_rules().get_item(i);
    EXPECT_EQ(rule->get_style(), b[i]);
    EXPECT_EQ(rule->get_condition()->get_display_text(), conditions[i]);
  }
}

TEST(BuiltinStylesTest, LookupsAndWhatTheBuiltinObjectsRefuse) {
  TZervaBuiltinStyles& b = *TZervaBuiltinStyles::Self();
  try {
    b["globaltotal"];
    FAIL();
  } catch (const EOLAPFieldError& e) {
    EXPECT_EQ(e.ErrorCode, 1301);
  }
  EXPECT_EQ(b.find("globaltotal"), nullptr);
  EXPECT_THROW(b[6], EListError);
  EXPECT_THROW(b[-1], EListError);

  auto expect84 = [](auto&& action) {
    try {
      action();
      ADD_FAILURE();
    } catch (const EOLAPStateError& e) {
      EXPECT_EQ(e.ErrorCode, 84);
    }
  };
  expect84([&] { b["GlobalDefault"]->set_enabled_properties(AllStyledProperties - TStyledProperties{spropFormat}); });
  expect84([&] { b["GlobalTotal"]->set_title("Other"); });
  TZervaStylesheet other;
  expect84([&] { b.stylesheet()->set_base_stylesheet(&other); });
  b.stylesheet()->set_base_stylesheet(nullptr);

  TZervaBuiltinStyle* total = b["GlobalTotal"];
  total->set_enabled_properties(TStyledProperties{spropBkColor, spropFontColor});
  EXPECT_TRUE(total->get_enabled_properties().Contains(spropFontColor));
  total->set_enabled_properties(TStyledProperties{spropBkColor});
  EXPECT_THROW(TZervaBaseStyle(), EAssertionFailed);
}

TEST(BuiltinStylesDeathTest, DestroyingTheBuiltinStylesheetWhileItIsInUseAborts) {
  TZervaStylesheet* builtin = TZervaBuiltinStyles::Self()->stylesheet();
  EXPECT_DEATH(builtin->Free(), "Attempt to delete the builtin TZervaStylesheet object.");
  // The library's own shut-down lowers the guard first.
  TZervaBuiltinStyles::Shutdown();
  EXPECT_EQ(TZervaBuiltinStyles::Self()->stylesheet()->get_rules().Count(), 5);
}

TEST(BuiltinStylesTest, ARemovedBaseRuleIsRestoredByTheNextFill) {
  TZervaBuiltinStylesheet* sheet = TZervaBuiltinStyles::Self()->stylesheet();
  TZervaStyle* def = TZervaBuiltinStyles::Self()->find("GlobalDefault");
  sheet->get_rules().Delete(0);
  ASSERT_EQ(sheet->get_rules().Count(), 4);

  TZervaStylesheet own;
  TZervaStyle result;
  result.get_bkcolor().set_value(clRed);  // the caller's own value stays
  FakePoint p;
  FakeFact f;
  own.Fill(&result, p, &f, AllStyledProperties - TStyledProperties{spropBkColor});
  EXPECT_EQ(result.get_bkcolor().get_value(), clRed);
  EXPECT_EQ(result.get_format().get_value(), "###,###,###,##0.00");
  EXPECT_EQ(result.get_font().Name(), "MS Sans Serif");
  ASSERT_EQ(sheet->get_rules().Count(), 5);
  EXPECT_EQ(sheet->get_rules().get_item(0)->get_style(), def);
  EXPECT_EQ(sheet->get_rules().get_item(0)->get_condition()->get_display_text(), "True");

  // A second base rule added by hand is dropped by the repair too.
  sheet->get_rules().Add(def, std::make_unique<TTrueCondition>());
  TZervaStylesheet::restore_base_rules();
  int base_rules = 0;
  for (int i = 0; i < sheet->get_rules().Count(); ++i)
    base_rules += sheet->get_rules().get_item(i)->get_style() == def;
  EXPECT_EQ(base_rules, 1);
  EXPECT_EQ(sheet->get_rules().Count(), 5);
}

}  // namespace
