/*
 * Checks the sum, min, max and last aggregators, their lookup by id and the cursor position they
 * leave behind. Results are taken by two paths that must agree: the aggregator's routine, which
 * reads through the cursor, and aggregate(), which is given a column of values to read directly.
 * The cases cover empty input and NaN at different positions.
 */
#include "engine/facts/aggregator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine/grouping/dimension.h"
#include "engine/formula/calc_error_value.h"
#include "support/olap_exception.h"
#include "tests/engine/facts/fact_test_util.h"

namespace KVOLAP {
namespace {

using fact_test::VectorCursor;

constexpr double kAggregatorNaN = std::numeric_limits<double>::quiet_NaN();

double run(std::uint8_t id, std::vector<double> values) {
  VectorCursor c(std::move(values));
  return find_aggregator(id).routine(c, static_cast<int>(c.values.size()));
}

// The same values through aggregate()'s direct loops, the cursor standing
// at group 1: mapped over record numbers (the column holds the values in
// reverse), or cached with every other cell not computed yet (the cursor's
// read path supplies those).
double run_direct(std::uint8_t id, const std::vector<double>& values, bool mapped) {
  const int n = static_cast<int>(values.size());
  // The -7 at group 0 lies before the aggregated range; a loop starting there would show it in the
  // sum and the minimum.
  std::vector<double> shifted{-7};
  shifted.insert(shifted.end(), values.begin(), values.end());
  VectorCursor c(shifted);
  c.group = 1;
  std::vector<double> column(shifted.size(), not_computed_value());
  std::vector<GroupHeader> records(shifted.size());
  // The cursor's own values is a vector and hides the base's values, the pointer to the column, so
  // the base is addressed by reference.
  fact_values_t& base = c;
  if (mapped) {
    for (int i = 0; i < n; ++i) {
      // With three values, groups 1, 2, 3 map to records 2, 1, 0, so reading the column without
      // the mapping would give the reverse order.
      records[static_cast<std::size_t>(i) + 1] = {-1, n - 1 - i};
      column[static_cast<std::size_t>(n - 1 - i)] = values[static_cast<std::size_t>(i)];
    }
    base.records = records.data();
  } else {
    // Only odd groups get a cell; the even ones stay marked as not computed.
    for (std::size_t i = 1; i < shifted.size(); i += 2) column[i] = shifted[i];
    base.cached = true;
  }
  base.values = column.data();
  return aggregate(find_aggregator(id), c, n);
}

// NaN is unequal to itself, so two NaN results need a case of their own.
bool same(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

TEST(Aggregator, Table) {
  for (std::uint8_t id : {kAggSum, kAggMin, kAggMax, kAggLast})
    EXPECT_EQ(find_aggregator(id).id, id);
  for (int id : {0, 5}) {
    try {
      find_aggregator(static_cast<std::uint8_t>(id));
      ADD_FAILURE() << id;
    } catch (const olap_error<std::invalid_argument>& e) {
      EXPECT_EQ(e.code(), 0x10001);
      if (id == 5) {
        // The id has an 8-bit type, which a stream would print as a character; the message must
        // show the digit.
        EXPECT_STREQ(e.what(), "Illegal aggregator id '5'");
      }
    }
  }
}

// NaN makes min and max depend on order. For min, a NaN replaces the running value and the next
// value replaces the NaN, so {1, NaN, 5} gives 5; for max, a leading NaN stays and a later one is
// skipped, so {5, NaN, 3} gives 5.
TEST(Aggregator, Values) {
  const struct {
    std::vector<double> values;
    double sum, min, max, last;
  } cases[] = {
      {{}, 0, 0, 0, 0},
      {{3, 1, 2}, 6, 1, 3, 2},
      {{kAggregatorNaN, 5}, kAggregatorNaN, 5, kAggregatorNaN, 5},
      {{5, kAggregatorNaN}, kAggregatorNaN, kAggregatorNaN, 5, kAggregatorNaN},
      {{5, kAggregatorNaN, 3}, kAggregatorNaN, 3, 5, 3},
      {{1, kAggregatorNaN, 5}, kAggregatorNaN, 5, 5, 5},
  };
  for (const auto& c : cases) {
    const std::pair<std::uint8_t, double> expected[] = {
        {kAggSum, c.sum}, {kAggMin, c.min}, {kAggMax, c.max}, {kAggLast, c.last}};
    for (const auto& [id, result] : expected) {
      SCOPED_TRACE(::testing::Message()
                   << "aggregator " << int(id) << ", " << c.values.size() << " values");
      EXPECT_TRUE(same(run(id, c.values), result));
      EXPECT_TRUE(same(run_direct(id, c.values, true), result)) << "mapped";
      EXPECT_TRUE(same(run_direct(id, c.values, false), result)) << "cached";
    }
  }
}

TEST(Aggregator, CursorPositionAfterwards) {
  const struct {
    std::uint8_t id;
    int end;
  } cases[] = {{kAggSum, 4}, {kAggMin, 3}, {kAggMax, 3}, {kAggLast, 0}};
  for (const auto& c : cases) {
    VectorCursor v({1, 2, 3, 4});
    find_aggregator(c.id).routine(v, 4);
    EXPECT_EQ(v.group, c.end) << int(c.id);
  }
}

}  // namespace
}  // namespace KVOLAP
