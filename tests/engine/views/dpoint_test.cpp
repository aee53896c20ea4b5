/*
 * Checks how a data point finds its ancestors, reports its coordinates and orders its descendants.
 * A point is a permutation, a vector whose length less one is the chain level, and a group number.
 * A negative number is the complement of a code and marks a point known by its coordinates alone.
 * The fixture's chain is {3, 0}, so results listed by level and by dimension differ in order.
 */
#include "engine/views/dpoint.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/grouping/hyper_cube.h"
#include "engine/views/permutation.h"
#include "permutation_fixture.h"
#include "support/olap_exception.h"

namespace {

using namespace KVOLAP;
using permutation_test::random_cube;
using permutation_test::to_simple;

// Returns the code and text of an out-of-range error, or code 0 when nothing is thrown. Other
// exceptions pass through and fail the test.
template <class F>
std::pair<int, std::string> error_of(F&& f) {
  try {
    f();
  } catch (const olap_error<std::out_of_range>& e) {
    return {e.code(), e.what()};
  }
  return {0, ""};
}

struct DPointTest : testing::Test {
  PTDirectSmartPtr<HyperCube> cube = random_cube(200, {3, 4, 5, 6}, 8);
  PTDirectSmartPtr<Permutation> p{new Permutation(permutation_test::facts_of(cube.get()),
                                                  to_simple({3, 0}), to_simple({0, 1, 2, 3}), 127)};

  // Level -1 gives an empty vector, which makes the point the root.
  DPoint at(int level, int group) {
    return DPoint(p.get(), simple_vector<int>(static_cast<std::size_t>(level + 1)), group);
  }
};

TEST_F(DPointTest, AncestorsAndErrors) {
  // The argument counts the steps beyond the parent: 0 is the parent, 1 the one above it, and -1
  // the point itself. From level 0 the parent is the root, so a further step is an error.
  EXPECT_EQ(at(0, 2).ancestor_level(0), -1);
  EXPECT_EQ(error_of([&] { at(-1, 0).ancestor_level(0); }),
            std::make_pair(0x40006, std::string("Root group has no parents")));
  EXPECT_EQ(error_of([&] { at(0, 0).ancestor_group(1); }).first, 0x40006);
  for (int g = 0; g < p->group_counts()[1]; ++g) {
    const DPoint point = at(1, g);
    const int parent = point.ancestor_group(0);
    // Group numbers of different levels cannot be compared directly, so a record from each group
    // shows that both have the same code in dimension 3.
    EXPECT_EQ(cube->codes(3)[p->representative_record(0, parent)],
              cube->codes(3)[p->representative_record(1, g)]);
    EXPECT_EQ(point.parent_group(0), parent);
    EXPECT_EQ(point.ancestor_group(1), 0);
    EXPECT_EQ(point.ancestor_group(-1), g);
  }
  EXPECT_EQ(error_of([&] { at(0, p->group_counts()[0]).validate(); }),
            std::make_pair(0x40007, std::string("Group number is is out of range")));
  EXPECT_EQ(error_of([&] { at(2, 0).validate(); }),
            std::make_pair(0x40006, std::string("Dimension level is out of range")));
  // A negative group number passes, since it denotes coordinates and not a position on the level.
  EXPECT_EQ(error_of([&] { at(0, -3).validate(); }).first, 0);
}

TEST_F(DPointTest, CoordinatePointsKeepTheirCodes) {
  // Dimension 0 has codes 0 to 2, so no group can have code 5. The point keeps ~5 = -6, its parent
  // is ~2, and by dimension the codes 2 and 5 land at index 3 and 0, with -1 for dimensions
  // outside the chain.
  DPoint missing(p.get(), simple_vector<int>{2, 5}, ~5);
  EXPECT_EQ(missing.group, -6);
  EXPECT_EQ(missing.parent_group(0), ~2);
  std::vector<int> out(4, 9);
  missing.coordinates(simple_slice<int>(out.data(), out.size()), true);
  EXPECT_EQ(out, (std::vector<int>{5, -1, -1, 2}));
  DPoint copy = missing;
  EXPECT_EQ(copy.stored_coordinates(), missing.stored_coordinates()) << "copies share the codes";
}

TEST_F(DPointTest, GroupCoordinatesByLevelAndByDimension) {
  const int g = p->group_counts()[1] / 2;
  const int record = p->representative_record(1, g);
  // One element more than the cube has dimensions: the fifth must keep its 9, as just four are
  // written.
  std::vector<int> out(5, 9);
  EXPECT_EQ(at(1, g).group_coordinates(simple_slice<int>(out.data(), out.size()), true), 4);
  EXPECT_EQ(out, (std::vector<int>{cube->codes(0)[record], -1, -1, cube->codes(3)[record], 9}));
  auto by_level = at(1, g).coordinates_vector(false);
  EXPECT_EQ(std::vector<int>(by_level->begin(), by_level->end()),
            (std::vector<int>{cube->codes(3)[record], cube->codes(0)[record]}));
  DPoint none(nullptr, simple_vector<int>(1), 0);
  EXPECT_EQ(none.group_coordinates(simple_slice<int>(out.data(), out.size()), false), 0);
  EXPECT_EQ(out[4], 9);
}

TEST(DPointOrder, DescendantOrders) {
  // Reference children coded 4, 9 and point children coded 2, 4, 7, 9.
  PTDirectSmartPtr<HyperCube> cube = random_cube(8, {2, 10}, 1);
  // The records are already in key order. Groups 0 and 1 of level 1 belong to the reference,
  // groups 2 to 5 to the point, and the last of these holds records 5 to 7.
  const int d0[] = {0, 0, 1, 1, 1, 1, 1, 1}, d1[] = {4, 9, 2, 4, 7, 9, 9, 9};
  for (int r = 0; r < 8; ++r) cube->codes(0)[r] = d0[r], cube->codes(1)[r] = d1[r];
  PTDirectSmartPtr<Permutation> p(new Permutation(permutation_test::facts_of(cube.get()),
                                                  to_simple({0, 1}), to_simple({0, 1}), 127));
  const DPoint reference(p.get(), simple_vector<int>(1), 0);
  const DPoint point(p.get(), simple_vector<int>(1), 1);
  std::vector<int> level1(6, -1), records(8, -1);
  int* orders[] = {level1.data(), nullptr};
  DPoint::number_descendants(reference, point, orders);
  // Children are listed by their offset within the point: codes 4 and 9, in the reference's order,
  // come first as 1 and 3, then the unmatched 2 and 7 as 0 and 2.
  EXPECT_EQ(std::vector<int>(level1.begin() + 2, level1.end()), (std::vector<int>{1, 3, 0, 2}));
  point.reset_descendant_order(orders);
  EXPECT_EQ(std::vector<int>(level1.begin() + 2, level1.end()), (std::vector<int>{0, 1, 2, 3}));

  int* record_orders[] = {records.data(), nullptr};
  DPoint(p.get(), simple_vector<int>(2), 5).reset_descendant_order(record_orders);
  EXPECT_EQ(std::vector<int>(records.begin() + 5, records.end()), (std::vector<int>{0, 1, 2}))
      << "a run of three records";
}

}  // namespace
