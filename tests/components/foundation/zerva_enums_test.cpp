#include "components/foundation/zerva_enums.h"

#include <gtest/gtest.h>

#include <iterator>

#include "platform/rtl/format_settings.h"

TEST(ZervaEnumsTest, IdentifiersFollowTheOrdinals) {
  EXPECT_STREQ(TEnumIdentifiers<TDimAxis>::names[da_outside], "da_outside");
  EXPECT_EQ(da_outside, 2);
  EXPECT_STREQ(TEnumIdentifiers<TFactAggrModifier>::names[fam_RANKDOWN], "fam_RANKDOWN");
  EXPECT_EQ(std::size(TEnumIdentifiers<TFactAggrModifier>::names), fam_RANKDOWN + 1u);
  EXPECT_EQ(std::size(TEnumIdentifiers<TDimModifier>::names), mt_time_split + 1u);
  EXPECT_EQ(std::size(TEnumIdentifiers<TOLAPFieldType>::names), oft_Time + 1u);
  EXPECT_STREQ(TEnumIdentifiers<TZCubeDSType>::names[cdt_vcl_datasource], "cdt_vcl_datasource");
  EXPECT_EQ(sizeof(TComparisonOperator), 1u);
}

class ZStringToDoubleTest : public ::testing::Test {
 protected:
  void TearDown() override { FormatSettings().DecimalSeparator = saved_; }
  char saved_ = FormatSettings().DecimalSeparator;
};

TEST_F(ZStringToDoubleTest, UsesTheDecimalSeparatorOfTheSettings) {
  double value = 7;
  FormatSettings().DecimalSeparator = ',';
  EXPECT_TRUE(ZStringToDouble("1,5", &value));
  EXPECT_EQ(value, 1.5);
  EXPECT_FALSE(ZStringToDouble("1.5", &value));

  FormatSettings().DecimalSeparator = '.';
  value = 7;
  EXPECT_FALSE(ZStringToDouble("1,5", &value));
  EXPECT_FALSE(ZStringToDouble("", &value));
  EXPECT_FALSE(ZStringToDouble("1,000.5", &value));  // no thousand separators
  EXPECT_EQ(value, 7);                               // unchanged on failure
  EXPECT_EQ(ZStringToDoubleDef("x", -2), -2);
  EXPECT_EQ(ZStringToDoubleDef("2.25", -2), 2.25);
}
