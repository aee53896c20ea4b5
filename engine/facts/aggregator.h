// The aggregators with which basic facts combine the values of child groups
// along a dimension: 1 sum, 2 minimum, 3 maximum, 4 last value. The table is
// static; routines read n values from a cursor standing at the first one.
#pragma once

#include <cstdint>

#include "engine/facts/fact_values.h"

namespace KVOLAP {

struct aggregator_type {
  std::uint8_t id;
  double (*routine)(fact_values_t& cursor, int n);
};

enum aggregator_id : std::uint8_t { kAggSum = 1, kAggMin = 2, kAggMax = 3, kAggLast = 4 };

// The table entry of the id; another id throws olap_error<std::invalid_argument>
// 0x10001 "Illegal aggregator id '%d'".
const aggregator_type& find_aggregator(std::uint8_t id);

// Each gives 0 for n <= 0. Sum advances the cursor by n, minimum and maximum
// by n - 1, last value not at all. A NaN restarts a minimum (values before it
// do not count) but is skipped by a maximum unless it comes first.
double aggregate_sum(fact_values_t& cursor, int n);
double aggregate_min(fact_values_t& cursor, int n);
double aggregate_max(fact_values_t& cursor, int n);
double aggregate_last(fact_values_t& cursor, int n);

// The aggregator's routine over n values from the cursor. Mapped and cached
// cursors are read in a direct loop (a call only for a value not computed
// yet); the cursor's position afterwards is unspecified.
double aggregate(const aggregator_type& aggregator, fact_values_t& cursor, int n);

}  // namespace KVOLAP
