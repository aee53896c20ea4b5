// Sorting the members of a view axis by the values of one fact.
//
// A FactSorting orders the slots of an axis order table by the fact's values
// at consecutive groups of one level of a sort permutation (ascending,
// values that are not finite last); a RankSorting does the same for a rank
// fact, by its ranks. A FactSorter is the single owner of the sorting used
// during one sort; the sorting owns its item array and borrows the fact.
#pragma once

#include <memory>

#include "engine/facts/fact_ranking.h"
#include "engine/grouping/group.h"

namespace KVOLAP {

class DPoint;

class FactSorting : public FactRanking {
 public:
  // Items for up to `capacity` groups of one sort.
  FactSorting(FactDescriptor& fact, int capacity);
  FactSorting(const FactSorting&) = delete;
  FactSorting& operator=(const FactSorting&) = delete;
  virtual ~FactSorting() = default;

  // Reorders order[0 .. n), n = end.group - first.group, by the fact's value
  // at groups first .. end - 1 of one level: order[i] belongs to group
  // first + i before, and order[k] is the entry of the k-th smallest after.
  // REQUIRES: n <= capacity.
  virtual void sort(const DPoint& first, const DPoint& end, int* order);

 private:
  FactSorting(FactDescriptor& fact, item_t* items);
  std::unique_ptr<item_t[]> owned_;
};

// For rank facts: the groups are ordered by their rank in the fact's own
// direction, so the order agrees with the rank values shown.
class RankSorting : public FactSorting {
 public:
  using FactSorting::FactSorting;
  void sort(const DPoint& first, const DPoint& end, int* order) override;
};

class FactSorter {
 public:
  // A RankSorting for a rank fact (kind code 1), else a FactSorting.
  FactSorter(FactDescriptor& fact, int capacity);

  // Sorts the order table beneath group `axis_group` of the axis permutation
  // by the values at the children of `sort_point` in the sort permutation,
  // level by level: orders[0] holds the slots of the level below
  // `axis_group`, and each slot list starts with the children that occur
  // beneath the sort point, paired with its children in order (see
  // DPoint::number_descendants). orders ends with a null pointer.
  void sort_levels(const DPoint& sort_point, const Group& axis_group, int* const* orders);

 private:
  std::unique_ptr<FactSorting> sorting_;
};

}  // namespace KVOLAP
