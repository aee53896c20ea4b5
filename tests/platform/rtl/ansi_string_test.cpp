#include "platform/rtl/ansi_string.h"

#include <gtest/gtest.h>

#include "platform/rtl/exception.h"

namespace {

TEST(AnsiString, OneBasedMembers) {
  const AnsiString s = "Hello";
  EXPECT_EQ(s.SubString(2, 3), "ell");
  EXPECT_EQ(s.SubString(0, 2), "H");
  EXPECT_EQ(s.SubString(4, 100), "lo");
  EXPECT_EQ(s.SubString(6, 1), "");
  EXPECT_EQ(s.SubString(2, -1), "");
  EXPECT_EQ(s.Pos("l"), 3);
  EXPECT_EQ(s.Pos("x"), 0);
  EXPECT_EQ(s.Pos(""), 0);
  EXPECT_EQ(AnsiString(" \t\r\nab \x01").Trim(), "ab");
  EXPECT_EQ(AnsiString("  ab ").TrimLeft(), "ab ");
}

TEST(AnsiString, CaseFunctions) {
  EXPECT_EQ(UpperCase("abcäß"), "ABCäß");
  EXPECT_EQ(AnsiUpperCase("straße ärger ąčęž ÿ"), "STRAßE ÄRGER ĄČĘŽ Ÿ");
  EXPECT_EQ(AnsiLowerCase("ÄÖÜ МОСКВА ΑΒΓ ŁÓDŹ Ё"), "äöü москва αβγ łódź ё");
  EXPECT_EQ(AnsiLowerCase("a\xff\xc3"), "a\xff\xc3");  // malformed bytes pass unchanged
  EXPECT_EQ(CompareText("abc", "ABD"), -1);
  EXPECT_TRUE(SameText("Total", "TOTAL"));
  EXPECT_TRUE(AnsiSameText("Äpfel", "äPFEL"));
  EXPECT_GT(AnsiCompareText("b", "A"), 0);
}

TEST(AnsiString, ReplaceAndLineBreaks) {
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfReplaceAll), "aXb-c");
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfReplaceAll | rfIgnoreCase), "a-b-c");
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfIgnoreCase), "a-bxc");
  EXPECT_EQ(StringReplace("aaa", "a", "aa", rfReplaceAll), "aaaaaa");
  EXPECT_EQ(AdjustLineBreaks("a\nb\r\nc\rd\n\re"), "a\r\nb\r\nc\r\nd\r\ne");
  EXPECT_EQ(AdjustLineBreaks("a\r\n\r\nb", tlbsLF), "a\n\nb");
  EXPECT_EQ(ChangeFileExt("/x.d/file.txt", ".csv"), "/x.d/file.csv");
  EXPECT_EQ(ChangeFileExt("/x.d/file", ".csv"), "/x.d/file.csv");
}

TEST(AnsiString, Integers) {
  EXPECT_EQ(IntToStr(-42), "-42");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(StrToInt(" -12 "), -12);
  EXPECT_EQ(StrToInt("$1F"), 31);
  EXPECT_EQ(StrToInt("0x10"), 16);
  EXPECT_EQ(StrToIntDef("300x", 7), 7);
  for (const char* bad : {"", "1.5", "2147483648", "-2147483649", "12 3", "$"})
    EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  try {
    StrToInt("x");
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "'x' is not a valid integer value");
  }
}

}  // namespace
