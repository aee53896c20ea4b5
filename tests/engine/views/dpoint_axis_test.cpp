// Data points of a slice's permutations: leaves, axis depth, level sums.
#include <gtest/gtest.h>

#include "engine/views/dpoint.h"
#include "engine/views/slice.h"
#include "../engine_test_util.h"
#include "permutation_fixture.h"

namespace {

using namespace KVOLAP;
using engine_test::code_of;
using permutation_test::random_cube;
using permutation_test::to_simple;

// Members are initialised in the order they are declared: the slice needs the cube, and the two
// references point to permutations obtained from the slice.
struct DPointAxisTest : testing::Test {
  PTDirectSmartPtr<HyperCube> cube = random_cube(200, {3, 4, 2, 5}, 4);
  // Vertical {0, 1}, horizontal {2, 3}.
  PTDirectSmartPtr<Slice> slice{new Slice(permutation_test::facts_of(cube.get()),
                                          to_simple({0, 1, 2, 3}), 2, simple_vector<int>(),
                                          Slice::HOR)};
  Permutation& vertical = *slice->vertical_permutation();
  Permutation& horizontal = *slice->horizontal_permutation();

  // Takes the last group of a level, so the level must be 0 or more and have a group. The root,
  // level -1, has no group count and is built directly where a test needs it.
  static DPoint at(Permutation& p, int level) {
    return DPoint(Group{&p, level, p.group_counts()[static_cast<std::size_t>(level)] - 1});
  }
};

TEST_F(DPointAxisTest, LeavesAreAtTheDepthOfTheOrder) {
  EXPECT_TRUE(at(vertical, 3).is_leaf());
  EXPECT_TRUE(at(horizontal, 3).is_leaf());
  EXPECT_FALSE(at(vertical, 2).is_leaf());
  EXPECT_FALSE(DPoint(Group{&vertical, -1, 0}).is_leaf());
  // Derived from a slice's permutation but belonging to no slice itself, so asking for a leaf
  // raises an error, even though the chain is the same.
  PTDirectSmartPtr<Permutation> loose(new Permutation(vertical, to_simple({0, 1, 2, 3}), 127));
  EXPECT_EQ(code_of([&] { at(*loose, 3).is_leaf(); }), 0x100003);
}

TEST_F(DPointAxisTest, AxisDepthCountsTheLeadingRootAxisDimensionsFixed) {
  // Root HOR: the horizontal permutation's chain {2, 3, 0, 1} counts.
  const struct {
    // For example, level 2 of the horizontal chain {2, 3, 0, 1} fixes 2, 3 and 0. Counted along
    // {2, 3, 0, 1} that gives 3; along {0, 1, 2, 3} it gives 1, because dimension 1 is not fixed.
    Permutation* p;
    int level;
    int hor;
    int ver;
  } cases[] = {
      {&horizontal, 0, 1, 0}, {&horizontal, 1, 2, 0}, {&horizontal, 2, 3, 1},
      {&vertical, 0, 0, 1},   {&vertical, 2, 1, 3},   {&vertical, -1, 0, 0},
  };
  for (const auto& c : cases) {
    const DPoint point = c.level < 0 ? DPoint(Group{c.p, -1, 0}) : at(*c.p, c.level);
    EXPECT_EQ(point.axis_depth(), c.hor) << "level " << c.level;
  }
  // Keeps the order and the split and changes just the root axis. The cases still hold pointers
  // taken earlier, so the slice has to keep its permutations here.
  slice->set_permutation(to_simple({0, 1, 2, 3}), 2, Slice::VER);
  for (const auto& c : cases) {
    const DPoint point = c.level < 0 ? DPoint(Group{c.p, -1, 0}) : at(*c.p, c.level);
    EXPECT_EQ(point.axis_depth(), c.ver) << "level " << c.level;
  }
  const DPoint missing(&vertical, simple_vector<int>{0, 3}, ~3);
  EXPECT_EQ(missing.axis_depth(), 2) << "a coordinate point counts its stored codes";
  PTDirectSmartPtr<Permutation> loose(new Permutation(vertical, to_simple({3, 2}), 127));
  EXPECT_EQ(at(*loose, 1).axis_depth(), 2) << "without a slice: level + 1";
}

TEST_F(DPointAxisTest, SumOfLevelGroups) {
  const std::vector<Dimension>& levels = vertical.levels();
  int expected = 1;  // the root
  for (int count : vertical.group_counts()) expected += count;
  // The range is half open: five levels are the root and the four of the chain, without the
  // records that follow.
  EXPECT_EQ(sum_level_groups(levels.data(), levels.data() + 5), expected);
  EXPECT_EQ(sum_level_groups(levels.data(), levels.data()), 0);
}

}  // namespace
