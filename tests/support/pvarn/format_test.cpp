/*
 * Checks a printf-style formatter whose results differ in places from the C library's. A table
 * covers the conversions through the string-returning function; later tests take the bounded
 * version, the growing string builder and the engine beneath, which writes into a window and calls
 * a flush function when that is full. The expected texts record this formatter's own rules, so
 * they must not be replaced by what the standard printf gives.
 */
#include "support/pvarn/format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

using pvarn::strprintf;

struct Case {
  const char* format;
  std::string actual;
  const char* expected;
};

// Arguments are taken by value, so string literals decay to pointers that can pass through a C
// variable argument list. The text is formatted while the table is being built, before the loop
// compares the first row.
template <class... Args>
Case row(const char* expected, const char* format, Args... args) {
  return {format, strprintf(format, args...), expected};
}

TEST(Formatter, ConversionTable) {
  // Some rows part from standard printf: "-" together with "0" pads with zeros on the right, a
  // precision does not cut "(null)", and "g" drops the zero before the point. Ties round away from
  // zero, so 0.125 gives 0.13 and -0.5 gives -1. A negative "*" width means left alignment, as in
  // the standard.
  const Case cases[] = {
      // integers
      row("42000", "%-05d", 42),
      row("-0042", "%05d", -42),
      row("42   |", "%-5d|", 42),
      row("+5", "%+d", 5),
      row(" 5", "% d", 5),
      row("7   |", "%*d|", -4, 7),
      row("   07", "%*.*d", 5, 2, 7),
      row("-005", "%.3d", -5),
      row("00005", "%05.3d", 5),  // the 0 flag stays in force with a precision
      row("0", "%.0d", 0),
      row("-2147483648", "%d", INT_MIN),
      row("4294967295", "%u", -1),
      row("0|0xff|0XFF|010|0", "%#x|%#x|%#X|%#o|%#o", 0, 255, 255, 8, 0),
      row("1234", "%hx", 0x1234),
      row("17|17|17", "%ld|%I64d|%Li", 17, 17, 17),
      // characters and strings
      row("  (null)", "%8s", static_cast<const char*>(nullptr)),
      row("(null)", "%.2s", static_cast<const char*>(nullptr)),
      row("ab", "%.2s", "abc"),
      row("ab   |  x", "%-5s|%3c", "ab", 'x'),
      row("    %", "%5%"),
      // oddities: unknown conversions, pointers, ends of format
      row("%q7", "%q%d", 7),
      row("bogus %pX", "%p X"),
      row("1f|  abc", "%pp|%5pp", reinterpret_cast<void*>(0x1f), reinterpret_cast<void*>(0xabc)),
      row("ab", "ab%"),
      row("ab", "ab%-08.3l"),
      row("ab", "ab%p"),
      row("%F|%a", "%F|%a"),
      // g rule: no zero before the point, exponent without leading zeros
      row("1234.5|.25|1.E+20|-3", "%.15G|%.15G|%.15G|%.15G", 1234.5, 0.25, 1e20, -3.0),
      row(".5|1.E+5|123456|0", "%.15G|%.15G|%.15G|%.15G", 0.5, 100000.0, 123456.0, 0.0),
      row("1.e+5|1.e-5|.001|.0001|1234570", "%g|%g|%g|%g|%g", 1e5, 1e-5, 1e-3, 1e-4, 1234567.0),
      row("1.5e+100|2.E-300", "%g|%G", 1.5e100, 2e-300),
      row("3.|3|-00001.5", "%#g|%.0g|%08.3g", 3.0, 3.0, -1.5),
      // e and f text, rounding half away from zero on the digits
      row("1e+04|1.500000E+00", "%.0e|%E", 12345.0, 1.5),
      row("1|0.13|10|1.00", "%.0f|%.2f|%.0f|%.2f", 0.5, 0.125, 9.5, 0.996),
      row("1.0e+01|0.000000e+00|1.000e-300", "%.1e|%e|%.3e", 9.99, 0.0, 1e-300),
      row("0.00|0.01|0.00", "%.2f|%.2f|%.2f", 0.0004, 0.005, 0.001),
      row("3.|3.e+00|-000002.50|   -3.142|-1", "%#.0f|%#.0e|%010.2f|%9.3f|%.0f", 3.0, 3.0, -2.5,
          -3.14159, -0.5),
      row("inf|-INF|nan", "%f|%G|%e", INFINITY, -INFINITY, NAN),
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << "format \"" << c.format << "\"";
}

TEST(Formatter, CountsWhatWasWrittenForPercentN) {
  // Starts at -1 so that a position that was never stored shows up.
  int at = -1;
  EXPECT_EQ(strprintf("abc%n%d", &at, 5), "abc5");
  EXPECT_EQ(at, 3);
}

TEST(Formatter, LargeMagnitudesStayInTheirBuffers) {
  const std::string max = strprintf("%f", 1.7976931348623157e308);
  // The largest double has 309 digits before the point; the point and six decimals add 7.
  EXPECT_EQ(max.size(), 309u + 7u);
  EXPECT_EQ(max.substr(0, 5), "17976");
  EXPECT_EQ(max.substr(309), ".000000");
  EXPECT_EQ(strprintf("%.15G", 1.7976931348623157e308), "1.79769313486232E+308");
  EXPECT_EQ(strprintf("%.3d", 7).size(), 3u);
  EXPECT_EQ(strprintf("%.900d", 7).size(), 500u);  // clamped below the work buffer
  // Float precision is not cut at this size: the 5 is followed by 99 zeros, which makes 100
  // decimals.
  EXPECT_EQ(strprintf("%.100f", 0.5), "0.5" + std::string(99, '0'));
}

TEST(Formatter, BoundedFormattingCutsAndTerminates) {
  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(pvarn::snprintf(buf, 0, "abc"), 0);
  EXPECT_EQ(buf[0], 'x');  // untouched
  // A cut text returns the buffer size, not the full length of 3 as standard snprintf would. A
  // result equal to the size therefore means "cut", and a smaller one is the length written.
  EXPECT_EQ(pvarn::snprintf(buf, 1, "abc"), 1);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(pvarn::snprintf(buf, 1, ""), 0);
  EXPECT_EQ(pvarn::snprintf(buf, 4, "%s", "abc"), 3);  // exactly L - 1 fits
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(pvarn::snprintf(buf, 4, "%d", 1234), 4);  // one more is cut
  EXPECT_STREQ(buf, "123");
  EXPECT_EQ(pvarn::snprintf(buf, sizeof buf, "%c%.15G", ';', 0.5), 3);
  EXPECT_STREQ(buf, ";.5");
}

TEST(Formatter, StringBuilderGrowsForLongTexts) {
  const std::string long_text(10000, 'a');
  const std::string out = strprintf("<%s>%-3000d|", long_text.c_str(), 1);
  // The long text, the two angle brackets, the padded number and the final bar.
  ASSERT_EQ(out.size(), 10000u + 2 + 3000 + 1);
  EXPECT_EQ(out.substr(10000, 4), "a>1 ");
  EXPECT_EQ(out.back(), '|');
}

// A sink that drains a two-character window into a string, moving the window.
struct Sink : pvarn::ap_vformatter_buff {
  char window[2];
  std::string drained;
  int flushes = 0;
  int refuse_after = INT_MAX;

  // Called when the window is full. It empties the window and resets both positions, which the
  // engine must read again afterwards. A nonzero result refuses more output and leaves the
  // positions as they were.
  static int flush(pvarn::ap_vformatter_buff* b) {
    auto* self = static_cast<Sink*>(b);
    if (++self->flushes > self->refuse_after) return 1;
    self->drained.append(self->window, self->curpos - self->window);
    self->curpos = self->window;
    self->endpos = self->window + sizeof self->window;
    return 0;
  }
};

int run_engine(Sink& sink, const char* format, ...) {
  sink.curpos = sink.window;
  sink.endpos = sink.window + sizeof sink.window;
  va_list args;
  va_start(args, format);
  const int count = pvarn::format_engine(&Sink::flush, &sink, format, args);
  va_end(args);
  return count;
}

TEST(Formatter, EngineReloadsMovedPositionsAndStopsWhenRefused) {
  Sink sink;
  EXPECT_EQ(run_engine(sink, "%s=%d", "width", 12345), 11);
  // The engine does not flush at the end, so 11 characters leave the last one in the two-character
  // window.
  sink.drained.append(sink.window, sink.curpos - sink.window);
  EXPECT_EQ(sink.drained, "width=12345");

  Sink refusing;
  // The first flush drains "ab"; the second, with "cd" in the window, is refused, and the engine
  // returns -1 instead of a count.
  refusing.refuse_after = 1;
  EXPECT_EQ(run_engine(refusing, "abcdef"), -1);
  EXPECT_EQ(refusing.drained, "ab");
  EXPECT_EQ(refusing.curpos, refusing.window + 2);  // after the last character written
}

TEST(Formatter, FloatTextIgnoresTheCLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the returned text.
  const std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE"))
    GTEST_SKIP() << "no locale with a decimal comma";
  const std::string text = strprintf("%.2f %g %e", 1.5, 0.25, 2.0);
  // Restored before the check, so that the other tests run in the old locale whatever the result.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(text, "1.50 .25 2.000000e+00");
}

TEST(Formatter, FormatStringGivesTheRuntimeTexts) {
  EXPECT_EQ(FormatString("%d %u %s %02d %f", -3, 7u, "x", 5, 2.5), "-3 7 x 05 2.500000");
}

}  // namespace
