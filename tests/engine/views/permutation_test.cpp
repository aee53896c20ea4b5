/*
 * Builds permutations over random cubes and hands them to check_permutation(), which regroups the
 * raw records and compares every level. build() puts a raw cube behind a fresh fact set, so each
 * permutation built from records has its own registry. The cases vary the chain against the
 * grouping, cardinalities that do or do not fit packed int keys, and the source: records, another
 * permutation or a point. The other tests pin down lookups, refusal codes and the text dump.
 */
#include "engine/views/permutation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/views/dpoint.h"
#include "engine/grouping/hyper_cube.h"
#include "engine/grouping/key_sorter.h"
#include "../engine_test_util.h"
#include "permutation_fixture.h"
#include "support/olap_exception.h"

namespace {

using namespace KVOLAP;
using permutation_test::check_permutation;
using permutation_test::random_cube;
using permutation_test::to_simple;

using engine_test::code_of;

PTDirectSmartPtr<Permutation> build(HyperCube* cube, const std::vector<int>& chain,
                                    const std::vector<int>& grouping) {
  return new Permutation(permutation_test::facts_of(cube), to_simple(chain), to_simple(grouping),
                         127);
}

TEST(Permutation, LevelsMatchAGroupByOfTheRecords) {
  struct Case {
    unsigned records;
    std::vector<int> cardinalities;
    std::vector<int> chain, grouping;
  };
  // A chain may be shorter than the grouping, list it in another order, or be empty: the last case
  // has just the root above the key groups of dimensions 0 and 2.
  const Case cases[] = {
      {1, {1, 1}, {0, 1}, {0, 1}},
      {2, {2, 1}, {1}, {0, 1}},
      {60, {3, 4}, {1, 0}, {0, 1}},
      {60, {3, 4}, {0}, {0, 1}},
      {300, {1, 5, 2}, {2, 0, 1}, {0, 1, 2}},
      {500, {7, 3, 2, 5}, {3, 1}, {0, 1, 2, 3}},
      {500, {7, 3, 2, 5}, {0, 1, 2, 3}, {3, 2, 1, 0}},
      {1000, {400, 3}, {1, 0}, {0, 1}},
      {2000, {400, 300, 2}, {2, 1, 0}, {0, 1, 2}},
      {50, {9, 9, 9}, {}, {0, 2}},
  };
  for (const Case& c : cases) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      auto cube = random_cube(c.records, c.cardinalities, seed);
      auto p = build(cube.get(), c.chain, c.grouping);
      SCOPED_TRACE(testing::Message() << c.records << " records, seed " << seed);
      check_permutation(*p);
    }
  }
}

TEST(Permutation, LargeCardinalitiesUseTheComparisonPathAndGroupAlike) {
  std::vector<int> multipliers(2);
  // Packed keys must fit a signed 32-bit int: 65536 * 32768 is 2^31, one past the largest, while
  // 65536 * 32767 = 2147418112 fits. A dimension's place value is the product of the cardinalities
  // after it, here 32767 and 1.
  EXPECT_FALSE(radix_multipliers(std::vector<int>{65536, 32768}.data(), multipliers.data(), 2));
  EXPECT_TRUE(radix_multipliers(std::vector<int>{65536, 32767}.data(), multipliers.data(), 2));
  EXPECT_EQ(multipliers, (std::vector<int>{32767, 1}));

  auto cube = random_cube(400, {70000, 40000, 3}, 7);
  // The new codes reach at most 12 * 3001 = 36012, inside both cardinalities. At most 13 * 13 =
  // 169 pairs remain for 400 records, so groups hold several records although 70000 * 40000 is
  // still too large to pack.
  for (int* codes : {cube->codes(0), cube->codes(1)})
    for (int r = 0; r < 400; ++r) codes[r] = (codes[r] % 13) * 3001;
  EXPECT_FALSE(KeySorter(*cube, {0, 1}).packed());
  check_permutation(*build(cube.get(), {0, 1}, {0, 1, 2}));
  check_permutation(*build(cube.get(), {2, 1}, {0, 1, 2}));

  // Unset or zero cardinalities cannot be packed; the comparison groups alike.
  cube->cardinalities[2] = -1;
  EXPECT_FALSE(KeySorter(*cube, {2}).packed());
  check_permutation(*build(cube.get(), {2}, {2}));
  cube->cardinalities[2] = 0;
  check_permutation(*build(cube.get(), {2, 1}, {1, 2}));
}

TEST(Permutation, PackedKeysNearTheTopOfTheRangeGroupExactly) {
  // Place values up to 2^30, powers of two among them, and codes at both
  // ends of each dimension: keys that are exact multiples of a place value
  // and the largest keys must still split at the right digit.
  const std::vector<std::vector<int>> cases{{2, 32768, 32767}, {4, 16384, 16384}, {46340, 46340}};
  for (const std::vector<int>& cards : cases) {
    const int n = static_cast<int>(cards.size());
    auto cube = random_cube(600, cards, 5);
    for (int d = 0; d < n; ++d) {
      int* codes = cube->codes(static_cast<unsigned>(d));
      // For cardinality 2 the picks are 0, 1, 0, 1, so codes stay in range. For 46340 they end at
      // 46339, and the largest key is 46340 * 46340 - 1 = 2147395599, just below the int limit.
      const int picks[] = {0, 1, cards[d] - 2, cards[d] - 1};
      for (int r = 0; r < 600; ++r) codes[r] = picks[codes[r] % 4];
    }
    std::vector<int> chain(cards.size()), reversed;
    for (int d = 0; d < n; ++d) chain[d] = d;
    reversed.assign(chain.rbegin(), chain.rend());
    std::vector<int> last_swapped = chain;
    std::swap(last_swapped[n - 2], last_swapped[n - 1]);
    ASSERT_TRUE(KeySorter(*cube, chain).packed());
    auto p = build(cube.get(), chain, chain);
    SCOPED_TRACE(testing::Message() << n << " dimensions, first cardinality " << cards[0]);
    check_permutation(*p);
    check_permutation(
        *PTDirectSmartPtr<Permutation>(new Permutation(*p, to_simple(reversed), 127)));
    check_permutation(
        *PTDirectSmartPtr<Permutation>(new Permutation(*p, to_simple(last_swapped), 127)));
    // No coordinates means the root group, which covers every record, so the permutation built
    // from it is checked without a predicate.
    const DPoint root = p->point(simple_vector<int>{}, false);
    check_permutation(
        *PTDirectSmartPtr<Permutation>(new Permutation(root, to_simple(reversed), 127)));
  }
}

TEST(Permutation, AChainThatSeparatesEveryKeyEndsInTheKeyLevel) {
  auto cube = random_cube(200, {4, 6}, 3);
  auto p = build(cube.get(), {1, 0}, {0, 1});
  // Root, dimension 1, dimension 0 and records: the last chain level doubles as the key level. The
  // chain {0} below also gives four levels, but with a key level of its own.
  ASSERT_EQ(p->levels().size(), 4u);
  EXPECT_TRUE(p->levels()[2].holds_records());
  EXPECT_EQ(p->levels()[2].level, 0) << "the key level carries the last chain dimension";
  EXPECT_EQ(p->group_counts()[1], p->key_count());
  EXPECT_EQ(p->key_level().facts->single_records, false);
  check_permutation(*p);

  auto distinct = random_cube(24, {4, 6}, 3);
  // Record r gets the pair (r / 6, r % 6), for example 13 gives (2, 1), so the 24 records use each
  // of the 4 * 6 keys once.
  for (int r = 0; r < 24; ++r) distinct->codes(0)[r] = r / 6, distinct->codes(1)[r] = r % 6;
  auto q = build(distinct.get(), {0}, {0, 1});
  EXPECT_EQ(q->levels().size(), 4u);
  EXPECT_TRUE(q->key_level().facts->single_records) << "every key is one record";
}

TEST(Permutation, FindGroupAndPoint) {
  auto cube = random_cube(100, {3, 4, 5}, 11);
  cube->codes(0)[0] = 0;  // keep code 2 of dimension 0 absent below
  for (int r = 0; r < 100; ++r)
    if (cube->codes(0)[r] == 2) cube->codes(0)[r] = 1;
  auto p = build(cube.get(), {0, 1}, {0, 1, 2});
  EXPECT_EQ(p->find_group(simple_vector<int>{}), 0);
  const int g = p->find_group(simple_vector<int>{1, 3});
  ASSERT_GE(g, 0);
  EXPECT_EQ(cube->codes(1)[p->representative_record(1, g)], 3);
  // A miss returns the complement of the last coordinate asked for: ~3 is -4 and ~9 is -10. This
  // stays negative even for code 0, so it cannot be mistaken for a group.
  EXPECT_EQ(p->find_group(simple_vector<int>{2, 3}), -4) << "a failing earlier code gives ~last";
  EXPECT_EQ(p->find_group(simple_vector<int>{1, 9}), -10);
  EXPECT_EQ(code_of([&] { p->find_group(simple_vector<int>{1, 3, 0}); }), 0x10006);

  DPoint by_dim = p->point(simple_vector<int>{1, 3, 4}, true);
  EXPECT_EQ(by_dim.level, 1);
  EXPECT_EQ(by_dim.group, g);
  // The -1 for the first chain dimension stops the walk at the root, and the 3 given for dimension
  // 1 has no effect.
  DPoint root = p->point(simple_vector<int>{-1, 3, 4}, true);
  EXPECT_EQ(root.level, -1);
  EXPECT_EQ(root.group, 0);
  DPoint missing = p->point(simple_vector<int>{2, 1}, false);
  EXPECT_EQ(missing.group, -2);
  EXPECT_EQ((*missing.stored_coordinates())[0], 2);
}

TEST(Permutation, BadDimensionListsAreRefused) {
  auto cube = random_cube(10, {2, 2, 2}, 1);
  EXPECT_EQ(code_of([&] { build(cube.get(), {0, 1}, {0, 2}); }), 0x10005);
  EXPECT_EQ(code_of([&] { build(cube.get(), {0, 3}, {0, 1, 2}); }), 0x20007);
  EXPECT_EQ(code_of([&] { build(cube.get(), {0}, {0, 0}); }), 0x20008);
  EXPECT_EQ(code_of([&] { build(cube.get(), {0}, {0, 1, 2, 0}); }), 0x40003);
  EXPECT_EQ(code_of([] { throw_dim_not_in_permutation(7); }), 0x40005);
}

TEST(Permutation, DumpListsChainAndGroupCounts) {
  auto cube = random_cube(30, {2, 3}, 5);
  auto p = build(cube.get(), {1, 0}, {0, 1});
  std::ostringstream out;
  out << *p;
  const std::string text = out.str();
  // Timings differ from run to run, so the text is cut before them. The counts are 3 values of
  // dimension 1, then 3 * 2 = 6 pairs.
  EXPECT_EQ(text.substr(0, text.find(" Sort time:")),
            "CubeSize:30 Values:    2     3 \nPermutation:    1     0 \nGroups per dimension:    3 "
            "    6 ");
  EXPECT_NE(text.find(" Dim time:"), std::string::npos);
}

}  // namespace
