/*
 * Pins what Format writes for its directives, how it pairs them with arguments, and when it raises
 * EConvertError instead. Separators come from the shared FormatSettings(), so the test that
 * changes them restores them through a guard. The last test shows that exception constructors
 * build their message by the same rules.
 */
#include "platform/rtl/format.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/rtl/exception.h"
#include "platform/rtl/variant.h"

namespace {

// Restores the shared settings at scope end, so later tests still see the default separators.
struct FormatSettingsGuard {
  TFormatSettings saved = FormatSettings();
  ~FormatSettingsGuard() { FormatSettings() = saved; }
};

TEST(Format, Directives) {
  const Variant v(42);
  const struct {
    // Only a label for failure messages; the format really used is the one inside the Format call
    // of the row.
    const char* format;
    AnsiString expected;
    AnsiString actual;
  } cases[] = {
      {"%d|%5d|%-5d|%.3d", "-7|   42|42   |-007", Format("%d|%5d|%-5d|%.3d", {-7, 42, 42, -7})},
      {"%u %x %X", "4294967295 FF 1F", Format("%u %x %X", {-1, 255, 31})},
      {"int64", "9000000000 -9000000000", Format("%d %d", {int64_t{9000000000}, int64_t{-9000000000}})},
      {"%s", "[ab   ][  abc][ab]", Format("[%-5.2s][%5s][%.2s]", {"abc", AnsiString("abc"), "abz"})},
      {"%f %.0f %.3f", "3.14 -2 0.125", Format("%f %.0f %.3f", {3.14159, -1.5, 0.125})},
      {"%e", "1.50000000000000E+000 -1.2E-010", Format("%e %.2e", {1.5, -1.23e-10})},
      {"%g", "0.1 1E20 1E-5 12345.6789", Format("%g %g %g %g", {0.1, 1e20, 1e-5, 12345.6789})},
      {"%n", "1,234,567.89 -1,000", Format("%n %.0n", {1234567.891, -1000.0})},
      {"%m", "$1,234.50 ($2.00)", Format("%m %m", {1234.5, Currency(-2)})},
      {"%p", "00000000000000FF", Format("%p", {reinterpret_cast<const void*>(0xFF)})},
      {"index", "b a b", Format("%1:s %0:s %s", {"a", "b"})},
      {"star", "[   7][7.50]", Format("[%*d][%.*f]", {4, 7, 2, 7.5})},
      {"variant", "42 42 42.00", Format("%d %s %.2f", {v, v, v})},
      {"percent", "100%", Format("100%%", {})},
  };
  // Some rows worth tracing: %u reads -1 as 32 bits, giving 4294967295; after %0:s a plain %s goes
  // on with argument 1, hence "b a b"; each * uses up an argument ahead of the value, so 4, 7, 2,
  // 7.5 give width 4 for 7 and two decimals for 7.5.
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.format;
}

TEST(Format, DecimalSeparatorComesFromSettings) {
  FormatSettingsGuard guard;
  FormatSettings().DecimalSeparator = ',';
  FormatSettings().ThousandSeparator = '.';
  EXPECT_EQ(Format("%.2f %n", {1.5, 1234.5}), "1,50 1.234,50");
}

// Types must match: an integer is not accepted for %s or %f, nor text for a * width. Oversized
// widths must raise rather than pad, since they may come from data.
TEST(Format, MismatchAndMissingArgumentsRaise) {
  const struct {
    const char* format;
    std::initializer_list<TVarRec> args;
  } cases[] = {
      {"%d", {"x"}}, {"%s", {1}},     {"%f", {1}},   {"%x", {2.0}}, {"%p", {1}},
      {"%k", {1}},   {"%s %s", {"a"}}, {"%d", {}},   {"%", {1}},    {"%*d", {"4", 1}},
      // Widths and precisions beyond the cap, written or from an argument.
      {"%1000001d", {1}}, {"%*e", {INT32_MAX, 1.5}}, {"%.*d", {INT32_MAX, 1}},
      {"%-*s", {1000001, "a"}},
  };
  for (const auto& c : cases) EXPECT_THROW(Format(c.format, c.args), EConvertError) << c.format;
  try {
    Format("%d", {"x"});
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "Format '%d' invalid or incompatible with argument");
  }
  EXPECT_THROW(Format("%s", nullptr, -1), EConvertError);
  // Five characters, the bar and three digits: "    1|002".
  EXPECT_EQ(Format("%*d|%.*d", {5, 1, 3, 2}).size(), 9u) << "within the cap";
}

TEST(Format, ExtraArgumentsAreIgnoredAndTextIsNeverReinterpreted) {
  // Argument text is copied as it is; scanning it again would look for arguments that do not
  // exist.
  EXPECT_EQ(Format("%s", {"%n%s%d", 5}), "%n%s%d");
  EXPECT_EQ(Format("plain", {1, 2}), "plain");
}

TEST(Format, ExceptionConstructorsFormat) {
  EConvertError e("Value %d of '%s'", {3, "x"});
  EXPECT_EQ(e.Message, "Value 3 of 'x'");
  EXPECT_STREQ(e.what(), "Value 3 of 'x'");
}

}  // namespace
