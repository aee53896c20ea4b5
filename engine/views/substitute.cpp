#include "engine/views/substitute.h"

#include "engine/views/dpoint.h"
#include "engine/facts/fact_descriptor.h"
#include "engine/facts/facts_registry.h"
#include "engine/formula/calc_error_value.h"
#include "engine/grouping/hyper_cube.h"
#include "engine/views/permutation.h"
#include "engine/views/slice.h"

namespace KVOLAP {

double Substitute::calculate(AlgorithmContext& context) {
  const DPoint x(*context.point);
  simple_vector<int> codes(slice_.cube()->dim_count());
  x.coordinates(codes.slice(), true);
  const int member_levels = x.level - k_ + 1;
  const int row = point_vertical_ ? member_levels : k_;
  const int column = point_vertical_ ? k_ : member_levels;
  // The cell's point, found by dimension as the view's cells find theirs.
  const DPoint cell = slice_.cell_permutation(row, column).point(codes, true);
  // A place without records has no value.
  return cell.group < 0 ? not_computed_value() : fact_.value(cell);
}

FactGuard::~FactGuard() {
  registry_.remove_fact(static_cast<unsigned>(fact_));
}

}  // namespace KVOLAP
