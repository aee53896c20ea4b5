/*
 * Checks how dimension codes are packed as mixed-radix digits into 32-bit words. A layout is an
 * order of dimensions plus the number of dimensions in each word, either chosen from the
 * cardinalities or passed in and validated. Each dimension has a lower and an upper divisor: a
 * code is added as code * lower and read back as word % upper / lower. Lower is the product of the
 * cardinalities placed earlier in the same word, and upper is lower times the dimension's own
 * cardinality.
 */
#include "engine/grouping/barber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "support/olap_exception.h"

namespace KVOLAP {
namespace {

using Divisors = std::pair<std::uint32_t, std::uint32_t>;

// Returns the sizes in the form that the stored-layout constructor takes.
std::vector<int> word_sizes(const Barber& b) {
  std::vector<int> sizes;
  for (int w = 0; w < b.word_count(); ++w) sizes.push_back(b.word_size(w));
  return sizes;
}

TEST(Barber, OneDimensionIsOneWord) {
  const Barber b({37});
  EXPECT_EQ(b.order(), std::vector<int>{0});
  EXPECT_EQ(word_sizes(b), std::vector<int>{1});
  EXPECT_EQ(b.word_of(0), 0);
  EXPECT_EQ(b.divisors(0), Divisors(1, 37));
}

TEST(Barber, WordsHoldAtMost32Bits) {
  // 65537 * 65535 = 2^32 - 1 fits one word; one more factor of 2 does not.
  const Barber fits({65535, 65537});
  EXPECT_EQ(word_sizes(fits), std::vector<int>{2});
  // The larger cardinality goes first, so dimension 1 has lower divisor 1 and dimension 0 starts
  // at 65537.
  EXPECT_EQ(fits.order(), (std::vector<int>{1, 0}));
  EXPECT_EQ(fits.divisors(0), Divisors(65537, 0xFFFFFFFFu));

  const Barber split({65535, 65537, 2});
  EXPECT_EQ(split.order(), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(word_sizes(split), (std::vector<int>{2, 1}));
  // The third dimension opens word 1, where the product starts again at 1.
  EXPECT_EQ(split.word_of(2), 1);
  EXPECT_EQ(split.divisors(2), Divisors(1, 2));
}

TEST(Barber, LargestCardinalityOpensTheFirstWord) {
  const Barber b({3, 1000, 7, 1000000, 2});
  // The order holds dimension numbers, so 3 is the index of cardinality 1000000.
  EXPECT_EQ(b.order().front(), 3);
  EXPECT_EQ(b.word_of(3), 0);
  EXPECT_EQ(b.divisors(3), Divisors(1, 1000000));
}

TEST(Barber, StoredLayout) {
  const std::vector<int> c{5, 6, 7};
  // Word 0 takes the first two entries of the order and word 1 the last. Dimension 2 gets 1 and 7,
  // then dimension 0 gets 7 and 7 * 5 = 35.
  const Barber b(c, {2, 0, 1}, {2, 1});
  EXPECT_EQ(b.order(), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(word_sizes(b), (std::vector<int>{2, 1}));
  EXPECT_EQ(b.word_of(1), 1);
  EXPECT_EQ(b.divisors(1), Divisors(1, 6));
  EXPECT_EQ(b.word_of(0), 0);
  EXPECT_EQ(b.divisors(0), Divisors(7, 35));
  EXPECT_EQ(b.word_of(2), 0);
  EXPECT_EQ(b.divisors(2), Divisors(1, 7));
}

TEST(Barber, PackedCodesDecodeBack) {
  std::mt19937 random(7);
  const std::vector<int> c{3, 70000, 1, 65536, 200, 40000, 9, 2};
  const Barber b(c);
  // A layout rebuilt from its order and sizes must decode words that were packed with the
  // original.
  const Barber stored(c, b.order(), word_sizes(b));
  for (int record = 0; record < 200; ++record) {
    std::vector<int> codes(c.size());
    // Codes must stay below their cardinality, or they would carry into the next digit.
    for (std::size_t d = 0; d < c.size(); ++d) codes[d] = static_cast<int>(random() % c[d]);
    std::vector<std::uint32_t> words(b.word_count(), 0);
    for (std::size_t d = 0; d < c.size(); ++d)
      words[b.word_of(static_cast<int>(d))] += codes[d] * b.divisors(static_cast<int>(d)).first;
    for (std::size_t d = 0; d < c.size(); ++d) {
      const int dim = static_cast<int>(d);
      ASSERT_EQ(stored.word_of(dim), b.word_of(dim));
      const auto [lower, upper] = stored.divisors(dim);
      // With cardinalities 7 and 5 in one word, codes 3 and 4 pack to 3 + 4 * 7 = 31; then 31 % 7
      // / 1 = 3 and 31 % 35 / 7 = 4.
      EXPECT_EQ(words[b.word_of(dim)] % upper / lower, static_cast<std::uint32_t>(codes[d]));
    }
  }
}

TEST(Barber, EmptyDimensionCountsAsOne) {
  const Barber b({0, 4});
  EXPECT_EQ(word_sizes(b), std::vector<int>{2});
  // Taking cardinality 0 literally would make the upper divisor 0 and the decoding modulo
  // undefined.
  EXPECT_EQ(b.divisors(0), Divisors(4, 4));
}

TEST(Barber, BadStoredLayoutsAreRefused) {
  const std::vector<int> c{5, 6, 7};
  // The sizes {3, 0} and {4, -1} both add up to 3, so a check of the sum alone would let them
  // pass.
  const struct {
    std::vector<int> order;
    std::vector<int> sizes;
  } cases[] = {
      {{0, 1}, {2}},         // too short
      {{0, 1, 1}, {3}},      // repeated dimension
      {{0, 1, 3}, {3}},      // no such dimension
      {{0, 1, -1}, {3}},     // negative dimension
      {{0, 1, 2}, {2}},      // sizes add up to less
      {{0, 1, 2}, {2, 2}},   // sizes add up to more
      {{0, 1, 2}, {3, 0}},   // empty word
      {{0, 1, 2}, {4, -1}},  // negative size
  };
  for (const auto& bad : cases) {
    try {
      Barber b(c, bad.order, bad.sizes);
      ADD_FAILURE() << "accepted";
    } catch (const storage_error& e) {
      EXPECT_EQ(e.code(), 0x80003);
    }
  }
  // Order and sizes are well formed here; only the product 4,900,000,000 exceeds the word.
  EXPECT_THROW(Barber({70000, 70000}, {0, 1}, {2}), storage_error);  // word over 32 bits
}

}  // namespace
}  // namespace KVOLAP
