/*
 * Reduces n consecutive groups of a fact cursor to one double; find_aggregator picks the function
 * by id from a fixed table. An n of zero or less gives 0.0. The caller's cursor is moved on the
 * way: the sum leaves it past the last group, min and max on the last group.
 */
#include "engine/aggregator.h"

#include <stdexcept>

#include "support/olap_exception.h"
#include "support/pvarn/format.h"

namespace KVOLAP {

namespace {

constexpr aggregator_type kAggregators[] = {
    {kAggSum, aggregate_sum},
    {kAggLast, aggregate_last},
    {kAggMin, aggregate_min},
    {kAggMax, aggregate_max},
};

}  // namespace

const aggregator_type& find_aggregator(std::uint8_t id) {
  for (const aggregator_type& a : kAggregators)
    if (a.id == id) return a;
  // The id is printed as a signed byte, so 200 appears as '-56'.
  throw olap_error<std::invalid_argument>(
      0x10001, pvarn::strprintf("Illegal aggregator id '%d'",
                                static_cast<int>(static_cast<signed char>(id))));
}

double aggregate_sum(fact_values_t& cursor, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i, ++cursor.group) s += cursor.current(cursor);
  return s;
}

double aggregate_min(fact_values_t& cursor, int n) {
  if (n <= 0) return 0.0;
  double r = cursor.current(cursor);
  for (int i = 1; i < n; ++i) {
    ++cursor.group;
    const double v = cursor.current(cursor);
    if (!(v >= r)) r = v;
  }
  return r;
}

double aggregate_max(fact_values_t& cursor, int n) {
  if (n <= 0) return 0.0;
  double r = cursor.current(cursor);
  for (int i = 1; i < n; ++i) {
    ++cursor.group;
    const double v = cursor.current(cursor);
    if (v > r) r = v;
  }
  return r;
}

double aggregate_last(fact_values_t& cursor, int n) {
  // Reads the last value directly by its offset, without stepping through the groups before it.
  return n <= 0 ? 0.0 : cursor.value_at(cursor, n - 1);
}

}  // namespace KVOLAP
