// Data points: the handles that address one place of a permutation's group
// tree (KVOLAP::Group, KVOLAP::DPoint).
//
// A group point names group `group` (>= 0) of level `level` (-1 the root,
// k the level of the first k + 1 chain dimensions). A coordinate point names
// a place that is no group (a value combination without records): it keeps
// its own codes, one per level, and its group number is ~(code at its level).
// Points are small values; copies of a coordinate point share its codes, and
// a group point holds none, so making and copying one counts nothing. A
// point does not keep its permutation alive.
#pragma once

#include <utility>

#include "engine/grouping/group.h"
#include "engine/data/simple_vector.h"
#include "support/pvarn/smart_ptr.h"

namespace KVOLAP {

class Dimension;
class Permutation;

class DPoint : public Group {
 public:
  using coordinates_ptr = PTIndirectSmartPtr<simple_vector<int>>;

  // level = size of `coordinates` - 1; a negative group keeps a copy of them.
  DPoint(const Permutation* permutation, const simple_vector<int>& coordinates, int group);

  // The group point of `group`.
  explicit DPoint(const Group& group) : Group(group) {}

  // The level `up` + 1 steps above the point. Throws 0x40006 "Root group has
  // no parents" when that is above the root.
  int ancestor_level(int up) const;
  // The point's ancestor group at level `target` (0 for the root).
  // REQUIRES: a group point, -1 <= target <= level.
  int group_at_level(int target) const;
  // up < 0: the point's own group; else the group at ancestor_level(up).
  int ancestor_group(int up) const;
  // As ancestor_group, also for coordinate points (~ their stored code).
  int parent_group(int up) const;
  // Throws 0x40006 "Dimension level is out of range" or 0x40007 "Group
  // number is is out of range"; negative groups pass.
  void validate() const;

  // Group points: writes the codes of the point's level and its ancestors to
  // out[level] (or out[dimension number] when by_dimension), after setting
  // the slots written (level + 1 or the cube's dimension count, at most
  // out's length) to -1. Answers that slot count. Leaves out unchanged
  // without a permutation.
  int group_coordinates(simple_slice<int> out, bool by_dimension) const;
  // Any point: as group_coordinates, or the stored codes of a coordinate point.
  int coordinates(simple_slice<int> out, bool by_dimension) const;
  // A new vector with the group point's coordinates.
  coordinates_ptr coordinates_vector(bool by_dimension) const;

  // True when the point lies at the deepest level of its slice's
  // arrangement (level + 1 = the length of the slice's order). Throws
  // bad_operation 0x100003 when the permutation belongs to no slice.
  bool is_leaf() const;
  // The number of leading dimensions of the slice's root axis permutation
  // that the point fixes; level + 1 when the permutation has no slice.
  int axis_depth() const;

  // orders[0] is indexed by the groups of the level below the point,
  // orders[1] by the next level, ...; the list ends with a null pointer.
  // Numbers the point's children 0, 1, ... and recurses into them.
  void reset_descendant_order(int* const* orders) const;
  // Gives the children of `point` the order of the children of `reference`
  // (a point of another permutation over the same dimensions) that have the
  // same codes, then the others in their natural order; recurses likewise.
  static void number_descendants(const DPoint& reference, const DPoint& point, int* const* orders);

  // The codes a coordinate point keeps; null for a group point.
  const coordinates_ptr& stored_coordinates() const { return coords_; }

 private:
  // The child index range [first, end) of the point's group in the next level.
  std::pair<int, int> child_range() const;
  // The code of the point's level dimension at its group.
  int group_code() const;
  DPoint child(int index) const;

  coordinates_ptr coords_;
};

// The number of groups of the levels [first, last).
int sum_level_groups(const Dimension* first, const Dimension* last);

}  // namespace KVOLAP
