/*
 * Checks how an algorithm context fills its path of groups around a starting group: towards index
 * 0 come the enclosing groups, the other way the first child on each deeper level. Entry i of the
 * path stands for level i - 1, which puts the start at level 2 into path[3]. Calls to
 * extend_path() move path_first and path_last outward, while point stays at the start.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/facts/algorithm.h"
#include "engine/views/dpoint.h"
#include "support/olap_exception.h"
#include "../views/permutation_fixture.h"

namespace {

using namespace KVOLAP;
using permutation_test::random_cube;
using permutation_test::to_simple;

TEST(AlgorithmContext, ExtendsThePathToParentsAndFirstChildren) {
  auto cube = random_cube(300, {3, 4, 5, 6}, 5);
  PTDirectSmartPtr<Permutation> p(new Permutation(permutation_test::facts_of(cube.get()),
                                                  to_simple({0, 1, 2, 3}), to_simple({0, 1, 2, 3}),
                                                  127));
  const std::vector<int> arguments{1, 2};
  AlgorithmContext context;
  context.init(arguments, 7);
  const int g = p->group_counts()[2] - 1;
  Group* at = &context.path[3];  // level 2
  *at = Group{p.get(), 2, g};
  context.point = context.path_first = context.path_last = at;

  EXPECT_EQ(context.extend_path(&context.path[0]), &context.path[0]);
  const DPoint point(*at);
  // With up = 0 this is the parent at level 1 in path[2]; up = 2 reaches level -1 in path[0],
  // whose group is 0.
  for (int up = 0; up < 3; ++up) {
    const Group& entry = context.path[2 - up];
    EXPECT_EQ(entry.level, 1 - up);
    EXPECT_EQ(entry.group, point.ancestor_group(up)) << up + 1 << " levels up";
    EXPECT_EQ(entry.permutation, p.get());
  }
  EXPECT_EQ(context.path_first, &context.path[0]);
  EXPECT_EQ(context.path[0].group, 0);

  EXPECT_EQ(context.extend_path(&context.path[5]), &context.path[5]);
  EXPECT_EQ(context.path_last, &context.path[5]);
  int expected = g;
  for (int level = 3; level <= 4; ++level) {
    const Dimension& above = p->levels()[static_cast<std::size_t>(level)];
    // levels()[level] is asked for the group one level up, and the size of its link is the first
    // child's number plus one: 5 or -5 leads to group 4.
    expected = std::abs(above.entry(expected).link) - 1;
    EXPECT_EQ(context.path[level + 1].level, level);
    EXPECT_EQ(context.path[level + 1].group, expected) << "the first child at level " << level;
  }
  EXPECT_EQ(context.point, at);
}

TEST(AlgorithmContext, ArgumentOutOfRangeNamesTheNumber) {
  try {
    // The number exceeds the range of a 32-bit int, so a signed conversion on the way to the
    // message would show.
    throw_argument_out_of_range(4000000000u);
  } catch (const std::out_of_range& e) {
    EXPECT_EQ(dynamic_cast<const olap_exception&>(e).code(), 0x40008);
    EXPECT_STREQ(e.what(), "The algorithm argument number '4000000000' is out of range");
    return;
  }
  ADD_FAILURE() << "nothing thrown";
}

}  // namespace
