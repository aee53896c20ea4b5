/*
 * Pins the rules of Variant: the type code each C++ type gets, how values convert, which
 * conversions raise and how two values compare. A number too large for the target type raises an
 * overflow error, while text that is no number raises a cast error. An empty variant acts as zero
 * or as an empty string; Null equals only Null and raises when converted, except through VarToStr.
 */
#include "platform/rtl/variant.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/rtl/exception.h"

namespace {

TEST(Variant, TypeCodesFollowTheCppType) {
  const struct {
    Variant v;
    TVarType code;
  } cases[] = {
      {Variant(), 0},          {Null(), 1},
      {Variant(int16_t{1}), 2}, {Variant(1), 3},
      {Variant(1.0f), 4},      {Variant(1.0), 5},
      {Variant(Currency(1)), 6}, {Variant(TDateTime(1.0)), 7},
      {Variant(true), 0x0B},   {Variant(int8_t{1}), 0x10},
      {Variant(uint8_t{1}), 0x11}, {Variant(uint16_t{1}), 0x12},
      {Variant(1u), 0x13},     {Variant(int64_t{1}), 0x14},
      {Variant("a"), 0x100},
  };
  for (const auto& c : cases) EXPECT_EQ(VarType(c.v), c.code);
}

TEST(Variant, Conversions) {
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);  // half to even
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  // The fraction is rounded, not cut off: 45000.75 gives 45001.
  EXPECT_EQ(Variant(TDateTime(45000.75)).AsInteger(), 45001);
  // True becomes -1, as OLE's VARIANT_TRUE, and not the 1 of C++.
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(Variant(" 12 ").AsInteger(), 12);
  EXPECT_EQ(Variant("2.5e1").AsInteger(), 25);
  EXPECT_EQ(Variant().AsInteger(), 0);
  EXPECT_DOUBLE_EQ(Variant("1.25").AsDouble(), 1.25);
  EXPECT_EQ(Variant(Currency(12.345)).AsDouble(), 12.345);
  EXPECT_EQ(Variant(2.5).AsString(), "2.5");
  EXPECT_EQ(Variant(false).AsString(), "False");
  EXPECT_EQ(Variant(Currency(-1.5)).AsString(), "-1.5");
  // Day 0 is 12/30/1899, so 1.5 is noon of the day after.
  EXPECT_EQ(Variant(TDateTime(1.5)).AsString(), "12/31/1899 12:00:00 PM");
  // Raw units are ten-thousandths, so 123456 stands for 12.3456.
  EXPECT_EQ(Variant(Currency::FromRaw(123456)).AsType(varDouble).AsDouble(), 12.3456);
  EXPECT_EQ(VarToStr(Null()), "");
  EXPECT_TRUE(Variant("TRUE").AsBoolean());
}

TEST(Variant, FailedConversionsRaise) {
  EXPECT_THROW(Variant("abc").AsInteger(), EVariantTypeCastError);
  EXPECT_THROW(Variant("abc").AsDouble(), EVariantTypeCastError);
  EXPECT_THROW(Null().AsInteger(), EVariantTypeCastError);
  EXPECT_THROW(Null().AsString(), EVariantTypeCastError);
  EXPECT_THROW(Variant(3e9).AsInteger(), EVariantOverflowError);
  EXPECT_THROW(Variant(1e300).AsInt64(), EVariantOverflowError);
  EXPECT_THROW(Variant(256).AsType(varByte), EVariantOverflowError);
  EXPECT_THROW(Variant(1e20).AsCurrency(), EVariantOverflowError);
  // The Currency constructor raises here, with no Variant involved, hence the different exception
  // class.
  EXPECT_THROW(Currency(std::nan("")), EConvertError);
  EXPECT_THROW(Currency(1e300), EConvertError);
  try {
    Variant("x").AsDouble();
  } catch (const EVariantError& e) {
    EXPECT_EQ(e.Message, "Could not convert variant of type (String) into type (Double)");
  }
}

TEST(Variant, Comparison) {
  EXPECT_TRUE(Variant(3) == Variant(3.0));
  EXPECT_TRUE(Variant(uint8_t{3}) == Variant(int64_t{3}));
  EXPECT_TRUE(Variant("3") == Variant(3));
  EXPECT_TRUE(Variant() == Variant(0));
  EXPECT_TRUE(Variant() == Variant(""));
  EXPECT_TRUE(Null() == Null());
  EXPECT_FALSE(Null() == Variant());
  // Null has no order: less-than is false in both directions, and VarCompareValue answers
  // vrNotEqual.
  EXPECT_FALSE(Null() < Variant(1));
  EXPECT_FALSE(Variant(1) < Null());
  EXPECT_EQ(VarCompareValue(Null(), Variant(1)), vrNotEqual);
  EXPECT_TRUE(Variant("a") < Variant("b"));
  EXPECT_FALSE(Variant("a") == Variant("A"));
  EXPECT_TRUE(Variant(2) < Variant(2.5));
  // 9007199254740993 is 2^53 + 1, which a double cannot hold; compared as doubles the two would be
  // equal, so integers have to be compared as integers.
  EXPECT_TRUE(Variant(int64_t{9007199254740993}) > Variant(int64_t{9007199254740992}));
  // The text is converted to a number first, so it raises instead of comparing unequal.
  EXPECT_THROW((void)(Variant("x") == Variant(1)), EVariantTypeCastError);
}

}  // namespace
