/*
 * Checks that a fact styler fills the style of a datapoint once, hands it out again while nothing
 * changes and refills it after a change; fills() counts the refills. The second test turns values
 * into cell text through a filled style and the sheet's status texts.
 */
#include "components/views/fact_styler.h"

#include <gtest/gtest.h>

#include "components/views/builtin_styles.h"
#include "engine/formula/calc_error_value.h"
#include "tests/components/views/styling_fixture.h"

namespace {

TEST(FactStylerTest, CachesPerDatapointAndRefillsAfterAChange) {
  TFactStyler styler;
  TZervaStylesheet sheet;
  FakePoint point;
  FakeFact fact;
  EXPECT_EQ(styler.get_style(&sheet, point, &fact, 1).get_bkcolor().get_value(), clWindow);
  // Same arguments again: the cached style answers, so the count stays at 1.
  styler.get_style(&sheet, point, &fact, 1);
  EXPECT_EQ(styler.fills(), 1);
  point.category = dpcTop;
  EXPECT_EQ(styler.get_style(&sheet, point, &fact, 2).get_bkcolor().get_value(), clMoneyGreen);
  EXPECT_EQ(styler.fills(), 2);

  styler.appearance().get_bkcolor().set_value(clRed);  // Appearance beats every rule
  EXPECT_EQ(styler.get_style(&sheet, point, &fact, 2).get_bkcolor().get_value(), clRed);
  EXPECT_EQ(styler.fills(), 3);

  // With the Appearance colour disabled, the sheet's rules decide the colour again.
  styler.appearance().get_bkcolor().set_enabled(false);
  TZervaStyle lime;
  lime.get_bkcolor().set_value(clLime);
  sheet.get_rules().Add(&lime, std::make_unique<TTrueCondition>());
  EXPECT_EQ(styler.get_style(&sheet, point, &fact, 2).get_bkcolor().get_value(), clLime);
  lime.get_bkcolor().set_value(clAqua);  // a style in use changes
  EXPECT_EQ(styler.get_style(&sheet, point, &fact, 2).get_bkcolor().get_value(), clAqua);
}

TEST(FactStylerTest, CellTextsFromStatusTextsAndFormats) {
  TFactStyler styler;
  TZervaStylesheet sheet;
  FakePoint point;
  FakeFact fact;
  const TZervaStyle& style = styler.get_style(&sheet, point, &fact, 1);
  EXPECT_EQ(StyledCellText(sheet.get_status_texts(), style, 1234.5), "1,234.50");
  EXPECT_EQ(StyledCellText(sheet.get_status_texts(), style,
                           KVOLAP::calc_error_value(KVOLAP::kCalcNotAvailable)),
            "#N/A");
  EXPECT_EQ(StyledCellText(sheet.get_status_texts(), style, NoValue()), "");
  // The modified fact is styled under 2, not 1, which already holds the unmodified fact's style; 3
  // then prints without decimals.
  fact.modifier = fam_RANKDOWN;
  EXPECT_EQ(StyledCellText(sheet.get_status_texts(), styler.get_style(&sheet, point, &fact, 2), 3), "3");
}

}  // namespace
