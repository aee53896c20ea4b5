/*
 * Checks the four aggregators through their table entries: lookup by id, results including NaN
 * input and empty input, and where each routine leaves the cursor. The values are fed through a
 * VectorCursor.
 */
#include "engine/aggregator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/olap_exception.h"
#include "tests/engine/fact_test_util.h"

namespace KVOLAP {
namespace {

using testing::VectorCursor;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double run(std::uint8_t id, std::vector<double> values) {
  VectorCursor c(std::move(values));
  return find_aggregator(id).routine(c, static_cast<int>(c.values.size()));
}

// NaN compares unequal even to itself, so two NaN results need their own case.
bool same(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

TEST(Aggregator, Table) {
  for (std::uint8_t id : {kAggSum, kAggMin, kAggMax, kAggLast})
    EXPECT_EQ(find_aggregator(id).id, id);
  // Both neighbours of the valid range must be refused; the id appears in the message as a number,
  // not as a character.
  for (int id : {0, 5}) {
    try {
      find_aggregator(static_cast<std::uint8_t>(id));
      ADD_FAILURE() << id;
    } catch (const olap_error<std::invalid_argument>& e) {
      EXPECT_EQ(e.code(), 0x10001);
      if (id == 5) {
        EXPECT_STREQ(e.what(), "Illegal aggregator id '5'");
      }
    }
  }
}

// The order of NaN matters. Min takes over a NaN and then whatever follows it, so {1, NaN, 5}
// gives 5; max keeps a leading NaN but skips a later one.
TEST(Aggregator, Values) {
  const struct {
    std::vector<double> values;
    double sum, min, max, last;
  } cases[] = {
      {{}, 0, 0, 0, 0},
      {{3, 1, 2}, 6, 1, 3, 2},
      {{kNaN, 5}, kNaN, 5, kNaN, 5},
      {{5, kNaN}, kNaN, kNaN, 5, kNaN},
      {{5, kNaN, 3}, kNaN, 3, 5, 3},
      {{1, kNaN, 5}, kNaN, 5, 5, 5},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(same(run(kAggSum, c.values), c.sum));
    EXPECT_TRUE(same(run(kAggMin, c.values), c.min));
    EXPECT_TRUE(same(run(kAggMax, c.values), c.max));
    EXPECT_TRUE(same(run(kAggLast, c.values), c.last));
  }
}

// Over four values sum ends at 4, min and max at 3, and last at 0.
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
