/*
 * Checks a bit array that packs its bits into 32-bit words, shares its buffer between copies and
 * may have no buffer until a bit is set. Two helpers turn arrays into strings of '0' and '1' and
 * back, so that results can be compared as text, with bit 0 leftmost. The tests care most about
 * the edges: unused bits in the last word, ranges beyond the end, operands of different lengths,
 * and writes to one of several copies.
 */
#include "support/pvarn/bitarray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using pvarn::bitarray;

// "1" for each set bit, bit 0 first.
std::string bits_of(const bitarray& a) {
  std::string s;
  for (std::size_t i = 0; i < a.size(); ++i) s += a.test(i) ? '1' : '0';
  return s;
}

bitarray from_bits(const std::string& s) {
  bitarray a(s.size());
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == '1') a.set(i);
  return a;
}

TEST(Bitarray, FilledArraysKeepTheBitsPastTheEndClear) {
  bitarray a(255, true);
  EXPECT_EQ(a.byte_length(), 32u);
  // 255 bits are seven full words and 31 bits of an eighth, so bit 31 of word 7 must stay 0.
  EXPECT_EQ(a.words()[7], 0x7FFFFFFFu);
  EXPECT_EQ(a.count(true), 255u);
  EXPECT_EQ(a.count(false), 0u);

  a.flip();
  EXPECT_EQ(a.count(true), 0u);
  EXPECT_EQ(a.count(false), 255u);
  // Flipping must mask the last word again; otherwise its unused bit would turn to 1 here and be
  // counted.
  EXPECT_EQ(a.words()[7], 0u);

  bitarray b(64);
  EXPECT_EQ(b.byte_length(), 8u);
  b.flip();
  EXPECT_EQ(b.count(), 64u);

  bitarray empty;
  EXPECT_EQ(empty.byte_length(), 0u);
  EXPECT_EQ(empty.words(), nullptr);
  empty.flip();
  EXPECT_EQ(empty.count(false), 0u);
  EXPECT_EQ(bitarray(33).byte_length(), 8u);
}

TEST(Bitarray, SetTestAndCountAcrossWords) {
  bitarray a(70);
  EXPECT_FALSE(a.any());
  EXPECT_EQ(a.count(false), 70u);
  for (std::size_t i : {0u, 31u, 32u, 69u}) a.set(i);
  for (std::size_t i : {0u, 31u, 32u, 69u}) EXPECT_TRUE(a.test(i)) << i;
  EXPECT_FALSE(a.test(1));
  EXPECT_FALSE(a.test(70));  // past the end
  EXPECT_EQ(a.count(), 4u);
  a.set(31, false);
  EXPECT_FALSE(a.test(31));
  EXPECT_TRUE(a.any());
}

TEST(Bitarray, CopiesShareUntilOneWrites) {
  bitarray a(40);
  a.set(3);
  bitarray b = a;
  b.set(5);
  a.flip();
  // b holds bits 3 and 5. a was flipped from bit 3 alone, so bit 3 is its one clear bit among 40.
  EXPECT_EQ(bits_of(b).substr(0, 8), "00010100");
  EXPECT_EQ(bits_of(a).substr(0, 8), "11101111");
  EXPECT_EQ(a.count(), 39u);
  EXPECT_EQ(b.count(), 2u);

  bitarray c = b;
  // Assigns once more although c is already a copy of b; the later write to b must still not show
  // in c.
  c = b;
  b.set(6);
  EXPECT_FALSE(c.test(6));
}

TEST(Bitarray, FindFirstSetBitInARange) {
  bitarray a(100);
  EXPECT_EQ(a.find_first(0, 100), 100u);  // no buffer yet
  for (std::size_t i : {5u, 40u, 99u}) a.set(i);
  struct Case {
    std::size_t from, to, found;
  };
  // A search that finds nothing gives the range's end, even when that lies past the array or
  // before the start, as in 50..20. The end itself is excluded: 6..40 gives 40 as "none", while
  // 6..41 finds bit 40.
  const Case cases[] = {
      {0, 100, 5},  {5, 100, 5},   {6, 100, 40},  {6, 40, 40},  {6, 41, 40},
      {41, 99, 99}, {41, 100, 99}, {41, 500, 99}, {100, 500, 500}, {50, 20, 20},
  };
  for (const Case& c : cases) EXPECT_EQ(a.find_first(c.from, c.to), c.found) << c.from << ".." << c.to;
}

TEST(Bitarray, CombinesOverTheShorterArray) {
  struct Case {
    const char* op;
    std::string mine, theirs, result;
  };
  // 36 bits cross a word boundary; the other array is shorter or longer.
  const std::string ones36(36, '1');
  const std::string mixed34 = "1010101010101010101010101010101010";
  const Case cases[] = {
      // Bits 34 and 35 lie past the shorter array and stay as they were.
      {"and", ones36, mixed34, mixed34 + "11"},
      {"andnot", ones36, mixed34, "0101010101010101010101010101010101" "11"},
      {"or", std::string(36, '0'), mixed34, mixed34 + "00"},
      // A longer other array sets nothing past this one's end.
      {"or", "0000", "0110" + std::string(40, '1'), "0110"},
      {"and", "1111", "0101" + std::string(40, '1'), "0101"},
      {"andnot", "1111", "0101" + std::string(40, '1'), "1010"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + c.mine + " " + c.theirs);
    bitarray a = from_bits(c.mine);
    const bitarray b = from_bits(c.theirs);
    if (std::string(c.op) == "and") a &= b;
    if (std::string(c.op) == "or") a |= b;
    if (std::string(c.op) == "andnot") a.and_not(b);
    EXPECT_EQ(bits_of(a), c.result);
    // The string covers only the bits below size(), so the count is compared as well to notice
    // bits set past the end.
    EXPECT_EQ(a.count(), static_cast<std::size_t>(std::count(c.result.begin(), c.result.end(), '1')));
  }
}

TEST(Bitarray, CombiningWithUnwrittenOrSharedArrays) {
  bitarray a(40, true);
  a &= bitarray(10);  // never written: reads as clear
  EXPECT_EQ(a.count(), 30u);

  bitarray b = a;  // shares a's buffer
  // Both operands have the same contents, so a becomes empty; b must keep its 30 bits although a
  // was written.
  a.and_not(b);
  EXPECT_EQ(a.count(), 0u);
  EXPECT_EQ(b.count(), 30u);
  const bitarray& same = b;
  b |= same;
  EXPECT_EQ(b.count(), 30u);
}

}  // namespace
