/*
 * Evaluates a fact at a point by reading it from a slice cell, whose row and column depths come
 * from splitting the point's coordinates at k_.
 */
#include "engine/substitute.h"

#include <algorithm>

#include "engine/dpoint.h"
#include "engine/fact_descriptor.h"
#include "engine/facts_registry.h"
#include "engine/formula/calc_error_value.h"
#include "engine/permutation.h"
#include "engine/slice.h"

namespace KVOLAP {

double Substitute::calculate(AlgorithmContext& context) {
  const DPoint x(*context.point);
  simple_vector<int> codes(static_cast<std::size_t>(x.level + 1));
  x.coordinates(codes.slice(), false);
  // Moves the first k_ codes behind the others: with x.level 4 and k_ 2, a b c d e becomes c d e a
  // b and member_levels is 3.
  std::rotate(codes.begin(), codes.begin() + k_, codes.end());
  const int member_levels = x.level - k_ + 1;
  const int row = slice_.root_axis() == Slice::HOR ? member_levels : k_;
  const int column = slice_.root_axis() == Slice::HOR ? k_ : member_levels;
  const DPoint cell = slice_.cell_permutation(row, column).point(codes, false);
  // A place without records has no value.
  return cell.group < 0 ? not_computed_value() : fact_.value(cell);
}

FactGuard::~FactGuard() {
  registry_.remove_fact(static_cast<unsigned>(fact_));
}

}  // namespace KVOLAP
