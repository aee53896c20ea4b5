/*
 * Checks the comparators that order, match and hash values given by address: scalars, character
 * arrays, raw bytes and pointers to texts. Two rules run through the tests: values that compare
 * equal hash alike, and less must give a usable order even where the built-in operators do not, as
 * with NaN.
 */
#include "engine/data/data_comparator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using namespace KVOLAP;

TEST(DataComparator, ScalarHashes) {
  // The two zeros differ in their sign bit, so a hash over the raw bytes would tell them apart.
  double zero = 0.0, minus_zero = -0.0;
  EXPECT_EQ(ScalarDataComparator<double>().hash(&zero), 0x0D09DE3Au);
  EXPECT_EQ(ScalarDataComparator<double>().hash(&minus_zero), 0x0D09DE3Au)
      << "equal values hash alike";
  std::int32_t minus_one = -1;
  EXPECT_EQ(ScalarDataComparator<std::int32_t>().hash(&minus_one), 0xFFFFFFFFu);
  std::int8_t small = -2;
  EXPECT_EQ(ScalarDataComparator<std::int8_t>().hash(&small), 0xFFFFFFFEu) << "sign-extended";
  std::uint16_t wide = 0xFFFF;
  EXPECT_EQ(ScalarDataComparator<std::uint16_t>().hash(&wide), 0xFFFFu) << "zero-extended";
}

TEST(DataComparator, IntegersOrderBySignedness) {
  std::int64_t a = -1, b = 0;
  EXPECT_TRUE(ScalarDataComparator<std::int64_t>().less(&a, &b));
  std::uint32_t x = 0, y = 0xFFFFFFFF;
  EXPECT_TRUE(ScalarDataComparator<std::uint32_t>().less(&x, &y));
  EXPECT_FALSE(ScalarDataComparator<std::uint32_t>().less(&y, &x));
}

TEST(DataComparator, NaNsAreEqualAndSortLast) {
  const ScalarDataComparator<double> cmp;
  // Negation flips the sign bit, which gives two NaNs with different bytes.
  double nan = std::numeric_limits<double>::quiet_NaN(), other_nan = -nan, big = 1e300;
  EXPECT_TRUE(cmp.less(&big, &nan));
  EXPECT_FALSE(cmp.less(&nan, &big));
  EXPECT_FALSE(cmp.less(&nan, &other_nan));
  EXPECT_TRUE(cmp.equal(&nan, &other_nan));
  EXPECT_EQ(cmp.hash(&nan), cmp.hash(&other_nan));
}

TEST(DataComparator, TextsInArraysStopAtTheirEnd) {
  const StrDataComparator cmp(4);
  const char ab[4] = "ab", abc[4] = "abc", abd[4] = "abd", accent[4] = "\xE9";
  // Neither array has a terminating zero, and full2 goes on with a fifth character that a length
  // of 4 must leave out.
  const char full1[4] = {'w', 'x', 'y', 'z'}, full2[5] = {'w', 'x', 'y', 'z', 'q'};
  EXPECT_TRUE(cmp.less(ab, abc));
  EXPECT_TRUE(cmp.less(abc, abd));
  EXPECT_TRUE(cmp.less("z", accent)) << "unsigned bytes";
  EXPECT_TRUE(cmp.equal(full1, full2)) << "no byte past the array is read";
  EXPECT_EQ(cmp.hash(full1), pvarn::elf_hash("wxyz"));
  EXPECT_EQ(cmp.hash(accent), pvarn::elf_hash("\xE9"));
}

TEST(DataComparator, BytesAndPooledTexts) {
  const unsigned char a[3] = {1, 2, 3}, b[3] = {1, 2, 0xFF};
  EXPECT_TRUE(MemDataComparator(3).less(a, b));
  // The arrays differ only in their third byte, which a length of 2 does not reach.
  EXPECT_FALSE(MemDataComparator(2).less(a, b));

  const StrPtrDataComparator cmp;
  char text1[] = "same", text2[] = "same", other[] = "samf";
  const char* p = text1;
  const char* q = text2;
  const char* r = other;
  // This comparator takes the address of the text pointer, not the text itself.
  EXPECT_FALSE(cmp.less(&p, &p));
  EXPECT_TRUE(cmp.equal(&p, &q)) << "texts of different pools";
  EXPECT_TRUE(cmp.less(&q, &r));
  EXPECT_EQ(cmp.hash(&p), cmp.hash(&q));
}

}  // namespace
