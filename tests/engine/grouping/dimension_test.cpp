/*
 * Checks one level of a grouping: its group headers, its facts and the links that lead down to
 * deeper levels. Copies of a Dimension share their groups and facts until detach gives one of them
 * its own. The tests either build levels by hand on a Permutation over a small random cube, or
 * follow the chain of levels that a Permutation built itself. Link and first of each header are
 * compared as pairs.
 */
#include "engine/grouping/dimension.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/grouping/hyper_cube.h"
#include "engine/views/permutation.h"
#include "../views/permutation_fixture.h"

namespace {

using namespace KVOLAP;
using permutation_test::random_cube;
using permutation_test::to_simple;

std::vector<std::pair<int, int>> entries(const Dimension& d) {
  std::vector<std::pair<int, int>> out;
  // Only the selected headers are listed; the entries array can hold more.
  for (const GroupHeader& e : d.groups->selected) out.emplace_back(e.link, e.first);
  return out;
}

struct DimensionTest : testing::Test {
  // The cube must be declared before the owner, whose initializer reads it.
  PTDirectSmartPtr<HyperCube> cube = random_cube(12, {2, 3}, 1);
  PTDirectSmartPtr<Permutation> owner{new Permutation(permutation_test::facts_of(cube.get()),
                                                      to_simple({0}), to_simple({0, 1}), 127)};
};

TEST_F(DimensionTest, IdentityLevelHoldsRecordNumbers) {
  Dimension d(*owner, -2, 3, true, true);
  // Three groups yield four headers, one past the last group. Header r has link -r - 1, so record
  // 0 also gets a negative link.
  EXPECT_EQ(entries(d), (std::vector<std::pair<int, int>>{{-1, 0}, {-2, 1}, {-3, 2}, {-4, 3}}));
  EXPECT_TRUE(d.holds_records());
  EXPECT_TRUE(d.facts->single_records);
  EXPECT_EQ(d.cube, cube.get());
  Dimension plain(*owner, 1, 1, false, true);
  EXPECT_EQ(plain.group_count(), 1);
  EXPECT_FALSE(plain.holds_records());
  EXPECT_FALSE(plain.facts->single_records);
}

TEST_F(DimensionTest, GroupDataCopyKeepsTheSelectionAndTheFlagOnlyWhenAsked) {
  Dimension d(*owner, -1, 4, true, false);
  // Four groups have five headers; the selection shrinks to three while the entries stay.
  d.groups->select(3);
  Dimension::GroupData kept(*d.groups, true), dropped(*d.groups, false);
  EXPECT_EQ(kept.selected.size(), 3u);
  EXPECT_EQ(kept.entries.size(), 5u);
  EXPECT_EQ(kept.entries[4].link, -5) << "entries behind the selection are copied too";
  EXPECT_TRUE(kept.record_numbers);
  EXPECT_FALSE(dropped.record_numbers);
}

TEST_F(DimensionTest, DetachCopiesOnlySharedParts) {
  Dimension a(*owner, -1, 2, true, false);
  Dimension b = a;
  // Only the part named in the mask is separated, so the groups remain shared with a.
  b.detach(Dimension::kDetachFacts);
  EXPECT_NE(a.facts, b.facts);
  EXPECT_EQ(a.groups, b.groups);
  Dimension c = a;
  // Separating the groups drops the record flag unless the mask asks to keep it, as the next case
  // shows.
  c.detach(Dimension::kDetachGroups | Dimension::kKeepRecordFlag);
  EXPECT_NE(a.groups, c.groups);
  EXPECT_TRUE(c.holds_records());
  Dimension e = a;
  e.detach(Dimension::kDetachGroups);
  EXPECT_FALSE(e.holds_records());
  EXPECT_TRUE(a.holds_records()) << "the shared original is never written";
  // The assignment gives b parts that no other level shares, so detach has nothing to copy.
  b = Dimension(*owner, -1, 2, false, false);
  auto* alone = b.groups.get();
  b.detach(Dimension::kDetachGroups | Dimension::kDetachFacts);
  EXPECT_EQ(b.groups.get(), alone) << "an unshared part stays";
}

TEST_F(DimensionTest, DescendantRangesFollowTheLinks) {
  // A root of one group over level 0 of three groups over five key groups
  // whose runs of records are 2, 1, 3, 1, 1 long.
  auto p = random_cube(8, {3, 5}, 1);
  int* d0 = p->codes(0);
  int* d1 = p->codes(1);
  const int codes0[] = {0, 0, 0, 1, 1, 1, 1, 2}, codes1[] = {0, 0, 1, 2, 2, 2, 3, 4};
  // The random codes are replaced by sorted ones, so record numbers equal their positions in the
  // grouping.
  for (int r = 0; r < 8; ++r) d0[r] = codes0[r], d1[r] = codes1[r];
  PTDirectSmartPtr<Permutation> perm(new Permutation(permutation_test::facts_of(p.get()),
                                                     to_simple({0, 1}), to_simple({0, 1}), 127));
  const Dimension* root = &perm->levels()[0];
  ASSERT_EQ(perm->levels().size(), 4u);
  // The last argument counts the levels skipped below the children: 0 gives the 3 groups of level
  // 0, 1 the 5 key groups and 2 the 8 records. The end is exclusive.
  EXPECT_EQ(Dimension::first_descendant(root, 0, 0), 0);
  EXPECT_EQ(Dimension::descendants_end(root, 0, 0), 3);
  EXPECT_EQ(Dimension::first_descendant(root, 0, 1), 0);
  EXPECT_EQ(Dimension::descendants_end(root, 0, 1), 5);
  EXPECT_EQ(Dimension::first_descendant(root, 0, 2), 0);
  EXPECT_EQ(Dimension::descendants_end(root, 0, 2), 8);
  const Dimension* level0 = &perm->levels()[1];
  // Group 1 owns key groups 2 and 3 with runs of 3 and 1 records; the 3 records before them make
  // the range 3 to 7.
  EXPECT_EQ(Dimension::first_descendant(level0, 1, 1), 3);
  EXPECT_EQ(Dimension::descendants_end(level0, 1, 1), 7);
}

}  // namespace
