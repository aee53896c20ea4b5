/*
 * Folds n values read from a cursor into one number, by sum, minimum, maximum or last value. The
 * rules exist twice: the run template reads by index through an inlined reader, while the routines
 * in the table step the cursor and call through it for each value. The aggregate function chooses
 * between them by how the cursor is backed, so a rule changed in one form must change in the
 * other, or the result would depend on the backing.
 */
#include "engine/facts/aggregator.h"

#include <stdexcept>

#include "engine/grouping/dimension.h"
#include "engine/formula/calc_error_value.h"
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

// The routines' rules over read(0) .. read(n - 1).
template <class Read>
double run(std::uint8_t id, int n, Read read) {
  // Minimum, maximum and last value read an element unconditionally, so an empty range has to
  // leave here.
  if (n <= 0) return 0.0;
  switch (id) {
    case kAggSum: {
      double s = 0.0;
      for (int i = 0; i < n; ++i) s += read(i);
      return s;
    }
    case kAggMin: {
      double r = read(0);
      for (int i = 1; i < n; ++i) {
        const double v = read(i);
        // The negated test also holds when either side is NaN: 3, NaN, 5 takes the NaN, then
        // replaces it with 5.
        if (!(v >= r)) r = v;
      }
      return r;
    }
    case kAggMax: {
      double r = read(0);
      for (int i = 1; i < n; ++i) {
        const double v = read(i);
        // A comparison with NaN is false, so 3, NaN, 5 gives 5, but a leading NaN stays to the
        // end.
        if (v > r) r = v;
      }
      return r;
    }
    default:
      return read(n - 1);
  }
}

}  // namespace

double aggregate(const aggregator_type& aggregator, fact_values_t& cursor, int n) {
  if (const GroupHeader* all = cursor_records(cursor)) {
    const double* values = cursor.values;
    // Here the cursor's group selects a record, and the record's first field is the index into
    // values.
    const GroupHeader* records = all + cursor.group;
    return run(aggregator.id, n, [=](int i) { return values[records[i].first]; });
  }
  if (cursor.cached) {
    const double* values = cursor.values + cursor.group;
    return run(aggregator.id, n, [&cursor, values](int i) {
      const double v = values[i];
      // The index i is relative to the cursor's group on both paths, since values was already
      // shifted by it.
      return is_not_computed(v) ? cursor.value_at(cursor, i) : v;
    });
  }
  return aggregator.routine(cursor, n);
}

const aggregator_type& find_aggregator(std::uint8_t id) {
  // The table is not in id order, so the id cannot serve as an index.
  for (const aggregator_type& a : kAggregators)
    if (a.id == id) return a;
  // The id is printed as a signed byte: 200 appears as -56.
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
    // Stepping before the read, not after, leaves the cursor on the last value read.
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
  return n <= 0 ? 0.0 : cursor.value_at(cursor, n - 1);
}

}  // namespace KVOLAP
