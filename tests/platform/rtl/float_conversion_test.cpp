/*
 * Pins the text forms of floating point and currency values, and the parsing of text back into
 * numbers. Writing and parsing both take their separators from the shared FormatSettings(), so
 * tests that change it hold a guard and the others count on the defaults. Expected texts are
 * exact, which fixes rounding, signs and exponent widths as well as the value.
 */
#include "platform/rtl/float_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/exception.h"

namespace {

// Copies the shared settings when built and puts them back when the scope ends, also after an
// exception. Declare it before the first change, or the changed values are what gets restored.
struct FloatSettingsGuard {
  TFormatSettings saved = FormatSettings();
  ~FloatSettingsGuard() { FormatSettings() = saved; }
};

// Fifteen significant digits are kept, so 0.1 + 0.2 gives 0.3. A number needing sixteen digits
// before the point, such as 1e15, turns to exponent form, as does 0.00001, while 0.0001 stays
// plain.
TEST(FloatToStr, GeneralForm) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {0.0, "0"},          {1.0, "1"},           {-2.5, "-2.5"},           {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},            {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},      {1.5e20, "1.5E20"},   {0.0001, "0.0001"},       {0.00001, "1E-5"},
      {-1.25e-7, "-1.25E-7"}, {0.1 + 0.2, "0.3"}, {std::numeric_limits<double>::infinity(), "INF"},
      {std::nan(""), "NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.expected) << c.value;
}

// Halves round away from zero, and a result that rounds to zero loses its minus sign. For
// ffExponent the third argument counts all mantissa digits and the fourth the least exponent
// digits: 4 and 2 turn zero into 0.000E+00. A value too large for the precision falls back to the
// general form.
TEST(FloatToStrF, FixedNumberExponentCurrency) {
  EXPECT_EQ(FloatToStrF(2.5, ffFixed, 15, 0), "3");
  EXPECT_EQ(FloatToStrF(-0.001, ffFixed, 15, 2), "0.00");
  EXPECT_EQ(FloatToStrF(1234567.5, ffNumber, 15, 1), "1,234,567.5");
  EXPECT_EQ(FloatToStrF(999.5, ffNumber, 15, 0), "1,000");
  EXPECT_EQ(FloatToStrF(0.0, ffExponent, 4, 2), "0.000E+00");
  EXPECT_EQ(FloatToStrF(-12345.0, ffExponent, 3, 1), "-1.23E+4");
  EXPECT_EQ(FloatToStrF(1e20, ffFixed, 15, 2), "1E20");
  EXPECT_EQ(FloatToStrF(-5.0, ffCurrency, 15, 2), "($5.00)");
}

// Sections stand for positive, negative and zero values. The zero section is chosen after
// rounding, so 0.001 under two decimals gives "zero"; an empty negative section falls back to the
// first with a minus sign. The double nearest 2.675 lies slightly below it, yet 2.68 is expected,
// so rounding must go by the decimal digits.
TEST(FormatFloat, Pictures) {
  const struct {
    const char* format;
    double value;
    const char* expected;
  } cases[] = {
      {"", 2.5, "2.5"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0.00", 2.675, "2.68"},
      {"#.##", 1.0, "1"},
      {"#.##", 0.5, ".5"},
      {"0.0#", 1.234, "1.23"},
      {"0.0#", 1.2, "1.2"},
      {"00000", 42, "00042"},
      {"##0", 12345, "12345"},
      {"###,###,###,##0.00", 1234567.891, "1,234,567.89"},
      {"###,###,###,##0.00", -0.004, "0.00"},
      {"#,##0", 999999.9, "1,000,000"},
      {"'#STY'", 5, "#STY"},
      {"\"x\"0\"y\"", 7, "x7y"},
      {"0.00;(0.00)", -12.345, "(12.35)"},
      {"0.00;;zero", 0, "zero"},
      {"0.00;;\"zero\"", 0.001, "zero"},
      {"0.0;", -1.25, "-1.3"},
      {"0.00E+00", 12345, "1.23E+04"},
      {"0.00E-00", 0.000123, "1.23E-04"},
      {"0.0e+0", 0, "0.0e+0"},
      {"00.0E+0", 12345, "12.3E+3"},
      {"0 %", 5, "5 %"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.format, c.value), c.expected) << c.format << " " << c.value;
}

TEST(FormatFloat, SeparatorsComeFromSettings) {
  FloatSettingsGuard guard;
  FormatSettings().DecimalSeparator = ',';
  FormatSettings().ThousandSeparator = ' ';
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1 234,50");
  EXPECT_EQ(FloatToStr(0.5), "0,5");
}

TEST(StrToFloat, ParsesWithTheSettingsSeparator) {
  EXPECT_DOUBLE_EQ(StrToFloat(" -1.5e3 "), -1500.0);
  EXPECT_DOUBLE_EQ(StrToFloat(".5"), 0.5);
  EXPECT_DOUBLE_EQ(StrToFloat("+2."), 2.0);
  // Compared exactly, since EXPECT_DOUBLE_EQ would let a slightly misrounded last digit pass.
  EXPECT_EQ(StrToFloat("1e-20"), 1e-20);
  for (const char* bad : {"", " ", "1,5", "1.5x", "e5", "1e", "--1", "1e999", "INF", "nan", "0x10"})
    EXPECT_THROW(StrToFloat(bad), EConvertError) << bad;
  FloatSettingsGuard guard;
  FormatSettings().DecimalSeparator = ',';
  EXPECT_DOUBLE_EQ(StrToFloat("1,25"), 1.25);
  EXPECT_THROW(StrToFloat("1.25"), EConvertError);
  EXPECT_EQ(StrToFloatDef("x", 7.0), 7.0);
  try {
    StrToFloat("abc");
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "'abc' is not a valid floating point value");
  }
}

TEST(CurrToStr, FourDecimalsAtMost) {
  EXPECT_EQ(CurrToStr(Currency(12.5)), "12.5");
  EXPECT_EQ(CurrToStr(Currency(-3)), "-3");
  // One raw unit is a ten-thousandth, the smallest step a Currency holds.
  EXPECT_EQ(CurrToStr(Currency::FromRaw(1)), "0.0001");
}

}  // namespace
