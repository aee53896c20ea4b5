/*
 * Sorts values together with their indexes and turns the sorted positions into 0-based ranks,
 * stored by group number for all children of a parent in one go.
 */
#include "engine/facts/fact_ranking.h"

#include <algorithm>
#include <cmath>

#include "engine/views/dpoint.h"
#include "engine/facts/fact_descriptor.h"
#include "engine/facts/fact_values.h"
#include "engine/views/permutation.h"

namespace KVOLAP {

void Ranking::order() {
  std::sort(items_, items_ + count_, [](const item_t& a, const item_t& b) {
    // NaN must not reach the < below: it would break the strict weak ordering std::sort requires.
    const bool a_finite = std::isfinite(a.value), b_finite = std::isfinite(b.value);
    if (a_finite != b_finite) return a_finite;
    if (a_finite && a.value != b.value) return a.value < b.value;
    return a.index < b.index;
  });
}

void FactRanking::rank(const DPoint& parent, int* ranks) {
  const Dimension* level =
      &parent.permutation->levels()[static_cast<std::size_t>(parent.level + 1)];
  const int first = Dimension::first_descendant(level, parent.group, 0);
  fact_values_t cursor = fact_cursor(fact_, *parent.permutation, parent.level + 1, first);
  for (int i = 0; i < count_; ++i) items_[i] = {cursor.value_at(cursor, i), i};
  order();
  // Children with values 5, NaN, 2, 5 sort to indexes 2, 0, 3, 1 and so get ranks 1, 3, 0, 2.
  for (int k = count_ - 1; k >= 0; --k) ranks[first + items_[k].index] = k;
}

}  // namespace KVOLAP
