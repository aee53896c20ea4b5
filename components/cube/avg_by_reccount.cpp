/*
 * Computes an average per record by dividing a fact's total at a point by the record count at the
 * same point. How the total is found depends on whether the source fact is itself a sum.
 */
#include "components/cube/avg_by_reccount.h"

#include "engine/facts/basic_fact.h"
#include "engine/grouping/dimension.h"
#include "engine/views/dpoint.h"
#include "engine/facts/fact_modifier.h"
#include "engine/facts/facts_registry.h"
#include "engine/facts/modified_fact.h"
#include "engine/views/permutation.h"

double AvgByRecCntAlgorithm::calculate(KVOLAP::AlgorithmContext& context) {
  using namespace KVOLAP;
  // Covers both a null argument list and an empty one; only the first argument is used.
  if (!context.arguments_first || context.arguments_first >= context.arguments_last)
    throw_argument_out_of_range(0);
  const Group& point = *context.point;
  FactDescriptor* source = point.permutation->factset()->registry()->fact(*context.arguments_first);
  const DPoint at(point);
  double numerator = 0;
  const bool sum = (dynamic_cast<BasicFact*>(source) && source->aggregator_id() == kAggSum) ||
                   (dynamic_cast<ModifiedFact*>(source) && source->kind_code() == kModSum);
  if (sum) {
    numerator = source->value(at);
  } else {
    // Values that are not sums are added up from the groups one level below the point: children of
    // 30 and 50 with a record count of 8 give 10.
    const Dimension* level =
        &point.permutation->levels()[static_cast<std::size_t>(point.level + 1)];
    const int end = Dimension::descendants_end(level, point.group, 0);
    for (int c = Dimension::first_descendant(level, point.group, 0); c < end; ++c)
      numerator += source->value(DPoint(Group{point.permutation, point.level + 1, c}));
  }
  return numerator / reccount_->value(at);
}
