/*
 * Moves between a place in a permutation's group tree and the codes that describe it. Going up, it
 * searches the links of each parent level for the entry that covers the child; going down, it
 * takes the child range from Dimension. Coordinate output climbs from the point to the root and
 * reads one code per level, or copies the stored codes when the point is no group. The ordering
 * methods recurse over child ranges and fill index arrays that the caller owns.
 */
#include "engine/views/dpoint.h"

#include <algorithm>
#include <cstdlib>

#include "engine/grouping/hyper_cube.h"
#include "engine/views/permutation.h"
#include "engine/views/slice.h"
#include "support/olap_exception.h"

namespace KVOLAP {

DPoint::DPoint(const Permutation* p, const simple_vector<int>& coordinates, int g)
    : Group{const_cast<Permutation*>(p), static_cast<int>(coordinates.size()) - 1, g} {
  // The codes of a real group can be read from the permutation, so only a negative group number
  // needs a copy, which is independent of the caller's vector.
  if (g >= 0) return;
  auto* copy = new simple_vector<int>(coordinates.size());
  std::copy(coordinates.begin(), coordinates.end(), copy->begin());
  coords_ = coordinates_ptr(copy);
}

int DPoint::ancestor_level(int up) const {
  // `up` counts from the parent: at level 2, up 0 gives 1 and up 2 gives -1, the root. From the
  // root itself even up 0 throws.
  if (level - up < 0) throw_out_of_range(0x40006, "Root group has no parents", level - up);
  return level - up - 1;
}

int DPoint::group_at_level(int target) const {
  if (target < 0) return 0;
  int g = group;
  for (int l = level - 1; l >= target; --l) {
    // Level l sits at index l + 1, because index 0 is the root. With two parents whose links are 1
    // and 3, their first children are 0 and 2, so child 3 belongs to parent 1.
    const Dimension& parent = permutation->levels()[static_cast<std::size_t>(l + 1)];
    const GroupHeader* first = parent.groups->selected.begin();
    const GroupHeader* last = first + parent.group_count();
    // The last entry whose first child is not after g.
    const GroupHeader* next = std::upper_bound(first, last, g, [](int child, const GroupHeader& e) {
      // Links are 1-based, and their sign only tells whether they lead to record entries.
      return child < std::abs(e.link) - 1;
    });
    g = static_cast<int>(next - first) - 1;
  }
  return g;
}

int DPoint::ancestor_group(int up) const {
  if (up < 0) return group;
  return group_at_level(ancestor_level(up));
}

int DPoint::parent_group(int up) const {
  if (up < 0) return group;
  const int target = ancestor_level(up);
  // A coordinate point has no entry to climb from, so its ancestors come from the stored codes:
  // code 4 gives -5. The root is 0, as for groups.
  if (group < 0) {
    if (target < 0) return 0;
    // A negative group made without codes knows only its own.
    const auto t = static_cast<std::size_t>(target);
    return coords_ && t < coords_->size() ? ~(*coords_)[t] : group;
  }
  return group_at_level(target);
}

void DPoint::validate() const {
  const int n = static_cast<int>(permutation->dimensions().size());
  if (level < -1 || level >= n)
    throw_out_of_range(0x40006, "Dimension level is out of range", level);
  // The root has one group but no slot in the counts, which start at level 0.
  const int count = level < 0 ? 1 : permutation->group_counts()[static_cast<std::size_t>(level)];
  if (group >= count) throw_out_of_range(0x40007, "Group number is is out of range", group);
}

int DPoint::group_code() const {
  // The permutation keeps each level's codes by group, read in group order
  // where a view reads its members; the representative records lie scattered.
  return permutation->level_codes(level)[group];
}

int DPoint::group_coordinates(simple_slice<int> out, bool by_dimension) const {
  if (!permutation) return 0;
  const std::size_t wanted =
      by_dimension ? permutation->cube()->dim_count() : static_cast<std::size_t>(level + 1);
  const std::size_t n = std::min(wanted, out.size());
  std::fill_n(out.begin(), n, -1);
  const std::vector<int>& chain = permutation->dimensions();
  DPoint p(*this);
  // The group must move before the level, since group_at_level starts from the point's current
  // level. At level 0 the target is -1, which gives group 0 and ends the loop.
  for (; p.level >= 0; p.group = p.group_at_level(p.level - 1), --p.level) {
    const auto slot =
        static_cast<std::size_t>(by_dimension ? chain[static_cast<std::size_t>(p.level)] : p.level);
    if (slot < n) out[slot] = p.group_code();
  }
  return static_cast<int>(n);
}

int DPoint::coordinates(simple_slice<int> out, bool by_dimension) const {
  if (group >= 0) return group_coordinates(out, by_dimension);
  static const simple_vector<int> none;
  const simple_vector<int>& codes = coords_ ? *coords_ : none;
  if (!by_dimension) {
    // Nothing is preset to -1 here: slots behind the stored codes keep what the caller had in
    // them.
    const std::size_t n = std::min(codes.size(), out.size());
    std::copy_n(codes.begin(), n, out.begin());
    return static_cast<int>(n);
  }
  const std::size_t n = std::min<std::size_t>(permutation->cube()->dim_count(), out.size());
  std::fill_n(out.begin(), n, -1);
  const std::vector<int>& chain = permutation->dimensions();
  for (std::size_t l = 0; l < codes.size() && l < chain.size(); ++l) {
    const auto slot = static_cast<std::size_t>(chain[l]);
    if (slot < n) out[slot] = codes[l];
  }
  return static_cast<int>(n);
}

DPoint::coordinates_ptr DPoint::coordinates_vector(bool by_dimension) const {
  const std::size_t n =
      by_dimension ? permutation->cube()->dim_count() : static_cast<std::size_t>(level + 1);
  auto* v = new simple_vector<int>(n);
  // The smart pointer takes the vector before it is filled, so a throw on the way does not leak
  // it.
  coordinates_ptr result(v);
  group_coordinates(v->slice(), by_dimension);
  return result;
}

bool DPoint::is_leaf() const {
  const Slice* slice = permutation->slice();
  if (!slice)
    throw bad_operation(0x100003, "The permutation of the data point belongs to no slice");
  return level + 1 == static_cast<int>(slice->order().size());
}

int DPoint::axis_depth() const {
  const Slice* slice = permutation->slice();
  if (!slice) return level + 1;
  simple_vector<int> codes(permutation->cube()->dim_count());
  coordinates(codes.slice(), true);
  const Permutation& axis = slice->root_axis() == Slice::VER ? *slice->vertical_permutation()
                                                             : *slice->horizontal_permutation();
  int depth = 0;
  for (int d : axis.dimensions()) {
    // The first axis dimension without a code ends the count, even if later ones have one: 3, -1,
    // 5 gives depth 1.
    if (codes[static_cast<std::size_t>(d)] < 0) break;
    ++depth;
  }
  return depth;
}

int sum_level_groups(const Dimension* first, const Dimension* last) {
  int groups = 0;
  for (; first != last; ++first) groups += first->group_count();
  return groups;
}

std::pair<int, int> DPoint::child_range() const {
  const Dimension* l = &permutation->levels()[static_cast<std::size_t>(level + 1)];
  return {Dimension::first_descendant(l, group, 0), Dimension::descendants_end(l, group, 0)};
}

DPoint DPoint::child(int index) const {
  DPoint c(*this);
  ++c.level;
  c.group = index;
  return c;
}

void DPoint::reset_descendant_order(int* const* orders) const {
  const auto [first, end] = child_range();
  for (int c = first; c < end; ++c) {
    // The slot is the child's index in the whole level, but the number restarts at 0 under each
    // parent.
    orders[0][c] = c - first;
    if (orders[1]) child(c).reset_descendant_order(orders + 1);
  }
}

void DPoint::number_descendants(const DPoint& reference, const DPoint& point, int* const* orders) {
  const auto [rc, rend] = reference.child_range();
  const auto [pc, pend] = point.child_range();
  int* q = orders[0] + pc;
  int* next = q;
  int count = 0;
  int r = rc;
  for (int c = pc; c < pend; ++c, ++q, ++count) {
    const DPoint child = point.child(c);
    if (r < rend) {
      *q = count;
      const DPoint ref = reference.child(r);
      if (ref.group_code() == child.group_code()) {
        // Matched children gather at the front, and `next` marks the first slot behind them.
        // Reference codes 2, 4 against point codes 1, 2, 3, 4 leave 1, 3, 2, 0 after the swaps.
        std::swap(*q, *next);
        ++next;
        if (orders[1]) number_descendants(ref, child, orders + 1);
        ++r;
      } else if (orders[1]) {
        child.reset_descendant_order(orders + 1);
      }
    } else {
      if (orders[1]) child.reset_descendant_order(orders + 1);
      *q = count;
    }
  }
  // The swaps can disturb the unmatched rest, so it is sorted back into natural order: 1, 3, 2, 0
  // becomes 1, 3, 0, 2.
  if (q - next >= 2) std::sort(next, q);
}

}  // namespace KVOLAP
