/*
 * Reorders axis slots by the values of a fact, level by level. FactSorter picks the sorting once
 * and reuses its item array for every child list, which works because sort_levels finishes the
 * deeper levels before it sorts its own. The capacity must therefore cover the longest child list
 * met on the way.
 */
#include "engine/facts/fact_sorting.h"

#include "engine/grouping/dimension.h"
#include "engine/views/dpoint.h"
#include "engine/facts/fact_descriptor.h"
#include "engine/facts/fact_modifier.h"
#include "engine/facts/fact_values.h"
#include "engine/facts/modified_fact.h"
#include "engine/views/permutation.h"

namespace KVOLAP {

FactSorting::FactSorting(FactDescriptor& fact, int capacity)
    : FactSorting(fact, new item_t[static_cast<std::size_t>(capacity > 0 ? capacity : 1)]) {}

FactSorting::FactSorting(FactDescriptor& fact, item_t* items)
    : FactRanking(fact, items, 0), owned_(items) {}

void FactSorting::sort(const DPoint& first, const DPoint& end, int* order) {
  count_ = end.group - first.group;
  fact_values_t cursor = fact_cursor(fact(), *first.permutation, first.level, first.group);
  // The item carries the order entry, not the position, so equal values end up by ascending entry.
  // Entries 7, 3, 9 with values 2.5, NaN, 1 become 9, 7, 3.
  for (int i = 0; i < count_; ++i) items_[i] = {cursor.value_at(cursor, i), order[i]};
  this->order();
  for (int k = 0; k < count_; ++k) order[k] = items_[k].index;
}

void RankSorting::sort(const DPoint& first, const DPoint& end, int* order) {
  const int n = end.group - first.group;
  // The rank fact's value is its 1-based rank in its effective direction.
  DPoint point(first);
  // Each rank names its slot directly, so nothing is compared: entries 7, 3, 9 with ranks 3, 1, 2
  // become 3, 9, 7. This needs the groups to be all the children of one parent, whose ranks are
  // exactly 1 to n.
  for (int i = 0; i < n; ++i, ++point.group)
    items_[static_cast<int>(fact().compute(point)) - 1].index = order[i];
  for (int k = 0; k < n; ++k) order[k] = items_[k].index;
}

// A rank fact in error takes the plain sorting, whose cursor reads through value() and gets the
// error value, where RankSorting would call compute() directly.
FactSorter::FactSorter(FactDescriptor& fact, int capacity)
    : sorting_(fact.kind_code() == kModRank && !fact.has_error()
                   ? new RankSorting(fact, capacity)
                   : new FactSorting(fact, capacity)) {}

void FactSorter::sort_levels(const DPoint& sort_point, const Group& axis_group,
                             int* const* orders) {
  const Permutation& p = *sort_point.permutation;
  const Dimension* level = &p.levels()[static_cast<std::size_t>(sort_point.level + 1)];
  const int first = Dimension::first_descendant(level, sort_point.group, 0);
  const int end = Dimension::descendants_end(level, sort_point.group, 0);
  const Dimension* axis_level =
      &axis_group.permutation->levels()[static_cast<std::size_t>(axis_group.level + 1)];
  int* slots = orders[0] + Dimension::first_descendant(axis_level, axis_group.group, 0);
  const int child_level = sort_point.level + 1;
  if (orders[1]) {
    // Pair the children through the slots before this level is sorted.
    const int axis_first = Dimension::first_descendant(axis_level, axis_group.group, 0);
    // Child i of the sort point belongs to axis group axis_first + slots[i]: with axis_first = 10
    // and slots 2, 0, child 0 goes with group 12 and child 1 with group 10. Sorting slots first
    // would lose this pairing.
    for (int i = 0; i < end - first; ++i)
      sort_levels(DPoint(Group{sort_point.permutation, child_level, first + i}),
                  Group{axis_group.permutation, axis_group.level + 1, axis_first + slots[i]},
                  orders + 1);
  }
  sorting_->sort(DPoint(Group{sort_point.permutation, child_level, first}),
                 DPoint(Group{sort_point.permutation, child_level, end}), slots);
}

}  // namespace KVOLAP
