/*
 * Checks doh_printf against two references: the C library's snprintf for numbers, and literal text
 * for strings, objects, encoders and unfinished directives. The format helper prints into a fresh
 * DOH string and compares the returned count with the length, so tests that go through it check
 * the return value too. EXPECT_LIKE_PRINTF sends one argument list down both paths. The locale and
 * the encoder table outlive a single call, so the locale test puts back what it changed.
 */
#include "support/doh/doh.h"
#include "tests/support/doh/doh_test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>

using doh_test::owned;
using doh_test::str;
using doh_test::text;

namespace {

template <class... Args>
std::string format(const char* f, Args... args) {
  owned s(doh_new_string(nullptr));
  const int n = doh_printf(s.get(), f, args...);
  EXPECT_EQ(n, doh_len(s.get())) << f;
  return text(s.get());
}

// Text beyond 1023 characters would be cut here, so the tests of very long directives compare with
// literal text or a size instead.
template <class... Args>
std::string c_format(const char* f, Args... args) {
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, f, args...);
  return buffer;
}

// doh_printf formats numbers exactly as the C library does in the "C" locale.
#define EXPECT_LIKE_PRINTF(f, ...) EXPECT_EQ(format(f, __VA_ARGS__), c_format(f, __VA_ARGS__)) << f

TEST(DohPrintf, IntegersMatchTheCLibrary) {
  EXPECT_LIKE_PRINTF("%d|%5d|%-5d|%05d|%+d|% d|%i", 42, 42, 42, 42, 42, 42, -42);
  // A zero with precision 0 prints no digits at all, and %#x of 0 carries no 0x prefix.
  EXPECT_LIKE_PRINTF("%.3d|%.0d|%x|%#X|%#o|%o|%#x", 7, 0, 255, 255, 8, 0, 0);
  // A precision switches the 0 flag off, so %06.3d of 5 gives three spaces and 005.
  EXPECT_LIKE_PRINTF("%u|%d|%-+6d|%06.3d", -1, -2147483647 - 1, 5, 5);
  // The short forms narrow their argument first: 70000 - 65536 = 4464 for %hd, and 300 - 256 = 44
  // for %hhd.
  EXPECT_LIKE_PRINTF("%ld|%lu|%lld|%hd|%hhd|%lx", -5000000000L, 5000000000UL, -1LL, 70000, 300,
                     0xabcdefL);
  EXPECT_LIKE_PRINTF("%c|%3c|%-3c|", 'A', 'b', 'c');
  // A negative width taken from an argument means left alignment, so -4 prints 1 and three spaces.
  EXPECT_LIKE_PRINTF("%*d|%-*d|%*d|%.*d", 4, 1, 4, 1, -4, 1, 3, 1);
  EXPECT_LIKE_PRINTF("%p|%20p", static_cast<void*>(&errno), static_cast<void*>(&errno));
}

TEST(DohPrintf, FloatsMatchTheCLibrary) {
  // Ties go to the even digit: 2.5 gives 2 and 1.25 gives +1.2. 2.675 is stored slightly below its
  // decimal value and gives 2.67.
  EXPECT_LIKE_PRINTF("%f|%.2f|%.0f|%#.0f|%08.3f|%f|%+.1f", 1.5, 2.675, 2.5, 2.0, -3.14159, -0.0,
                     1.25);
  EXPECT_LIKE_PRINTF("%e|%E|%.0e|%#.0e|%12.3e|%e", 12345.678, 12345.678, 15.0, 15.0, -0.00123, 0.0);
  EXPECT_LIKE_PRINTF("%g|%g|%g|%g|%G|%#g|%g", 0.0001, 0.00001, 123456789.0, 100000.0, 1e-10, 1.0,
                     0.0);
  // 9.9999996 rounds up to 10 at six digits, so the exponent has to be settled after rounding.
  EXPECT_LIKE_PRINTF("%.3g|%g|%.0g|%g|%#.3g|%-10g|", 1234.5, 1e100, 0.5, 9.9999996, 1e5, 2.5);
  // Infinities are padded with spaces even under the 0 flag.
  EXPECT_LIKE_PRINTF("%5.1f|%e|%-6f|%G|%010f", HUGE_VAL, std::nan(""), -HUGE_VAL, HUGE_VAL,
                     -HUGE_VAL);
  EXPECT_LIKE_PRINTF("%.*f|%f|%.17g", 3, 1.0 / 3, 1e300, 0.1);
  EXPECT_LIKE_PRINTF("%Lf", 2.5L);
}

TEST(DohPrintf, LongDirectivesNeedNoFixedBuffer) {
  EXPECT_EQ(format("%600s|", "x"), std::string(599, ' ') + "x|");
  // One digit, the point and 700 decimals make 702 characters.
  EXPECT_EQ(format("%.700f", 1.0).size(), 702u);
  EXPECT_EQ(format("%-520d|", 1), "1" + std::string(519, ' ') + "|");
}

TEST(DohPrintf, NumbersIgnoreTheLocale) {
  const char* saved = std::setlocale(LC_NUMERIC, nullptr);
  // A copy is needed because a later setlocale call may overwrite the string it returned.
  const std::string previous = saved ? saved : "C";
  bool comma = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
    if (std::setlocale(LC_NUMERIC, name)) {
      comma = true;
      break;
    }
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma installed";
  EXPECT_EQ(format("%.1f|%g|%e", 1.5, 0.25, 1.5), "1.5|0.25|1.500000e+00");
  owned h(doh_new_hash());
  doh_setattr_double(h.get(), "x", 2.5);
  EXPECT_EQ(doh_getattr_double(h.get(), "x"), 2.5);
  std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(DohPrintf, StringsTakeObjectsAndCStrings) {
  owned s(doh_new_string("word"));
  owned h(doh_new_hash());
  doh_setattr(h.get(), "k", "v");
  const char* no_text = nullptr;
  EXPECT_EQ(format("[%s]", no_text), "[]");
  EXPECT_EQ(format("%s|%6s|%-6s|%.2s", s.get(), s.get(), "ab", s.get()), "word|  word|ab    |wo");
  EXPECT_EQ(format("%s", h.get()), str(h.get()));
  EXPECT_EQ(format("%s", h.get()), "Hash {\n    'k' : v, \n}\n");

  DOH* given = doh_new_string("taken");
  // The second reference keeps the object alive through %S, so its count can still be read
  // afterwards: 2 before, 1 after.
  doh_incref(given);
  EXPECT_EQ(format("%S", given), "taken");  // %S releases its argument
  EXPECT_EQ(doh_refcount(given), 1);
  doh_delete(given);
  EXPECT_EQ(format("%S", "plain"), "plain");
}

TEST(DohPrintf, DirectivesWithoutArguments) {
  EXPECT_EQ(format("100%%"), "100%");
  EXPECT_EQ(format("100%"), "100%");
  EXPECT_EQ(format("%-5"), "%-5");
  // The star is replaced by its argument even though the directive never ends, so 7 shows up in
  // the echoed text.
  EXPECT_EQ(format("a%*", 7), "a%7");
  // %n prints nothing and takes no argument, which leaves 5 for %d.
  EXPECT_EQ(format("%n%d", 5), "5");
}

// Reads from the current position up to the end and hands the new string's only reference to the
// caller.
DOH* upper(DOH* in) {
  owned out(doh_new_string(nullptr));
  for (int c = doh_getc(in); c != -1; c = doh_getc(in)) doh_putc(std::toupper(c), out.get());
  return out.release();
}

TEST(DohPrintf, EncodersTransformText) {
  doh_register_encoder("upper", upper);
  owned s(doh_new_string("abc"));
  EXPECT_EQ(format("%(upper)s|%(upper)s|%-5(upper)s|", "xy", s.get(), "q"), "XY|ABC|Q    |");
  EXPECT_EQ(format("%(missing)s", s.get()), "abc");
  EXPECT_EQ(doh_tell(s.get()), 3);  // still at the end: appending goes on working
  doh_putc('d', s.get());
  EXPECT_EQ(text(s.get()), "abcd");

  owned encoded(doh_encode("upper", s.get()));
  EXPECT_EQ(text(encoded.get()), "ABCD");
  // An unknown encoder still yields a new object, so both handles can release their own.
  owned copied(doh_encode("missing", s.get()));
  EXPECT_NE(copied.get(), s.get());
  EXPECT_EQ(text(copied.get()), "abcd");
}

TEST(DohPrintf, PlainCharactersCountLinesAndFailuresGiveMinusOne) {
  owned s(doh_new_string(nullptr));
  EXPECT_EQ(doh_printf(s.get(), "a\nb\n%d", 1), 5);
  EXPECT_EQ(doh_getline(s.get()), 3);

  owned h(doh_new_hash());
  EXPECT_EQ(doh_printf(h.get(), "text"), -1);
  EXPECT_EQ(doh_printf(h.get(), "%d", 1), -1);

  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(doh_printf(f, "%s=%.1f\n", "x", 0.5), 6);
  // A stream must be repositioned between writing and reading.
  std::rewind(f);
  char line[16] = {};
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "x=0.5\n");
  std::fclose(f);
}

}  // namespace
