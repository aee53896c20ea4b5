#include "engine/grouping/key_sorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include "engine/grouping/hyper_cube.h"
#include "../views/permutation_fixture.h"

namespace {

using namespace KVOLAP;
using permutation_test::random_cube;

constexpr double kSorterNaN = std::numeric_limits<double>::quiet_NaN();

// Values whose folds depend on the order they come in: NaNs first in some
// runs, signed zeros that compare equal, and scales so different that
// another order of the additions rounds differently.
void fill_values(HyperCube& cube) {
  double* values = cube.facts(0);
  for (unsigned r = 0; r < cube.rows(); ++r) {
    const unsigned h = (r * 2654435761u) >> 28;
    values[r] = h == 0   ? kSorterNaN
                : h == 1 ? -0.0
                : h == 2 ? 0.0
                         : std::ldexp(r % 2 ? -1.0 - r % 7 : 1.0 + r % 5,
                                      static_cast<int>(r * 37 % 61) - 30);
  }
}

// The fold of a run's values in record order, as a cell reads them.
KeyStatistics::Entry fold(const double* values, const std::vector<int>& records) {
  double first = values[records[0]], lo = first, hi = first, sum = 0.0 + first;
  std::size_t i = 1;
  for (; std::isnan(lo) && i < records.size(); ++i) {
    lo = hi = values[records[i]];
    sum += lo;
  }
  for (; i < records.size(); ++i) {
    const double v = values[records[i]];
    lo = lo >= v ? v : lo;
    hi = v >= hi ? v : hi;
    sum += v;
  }
  return {first, lo, hi, sum};
}

bool same_bits(const KeyStatistics::Entry& a, const KeyStatistics::Entry& b) {
  auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  return bits(a.first) == bits(b.first) && bits(a.lo) == bits(b.lo) && bits(a.hi) == bits(b.hi) &&
         bits(a.sum) == bits(b.sum);
}

// Every path of the grouping (one histogram filled directly or through
// buckets, radix passes, comparisons) groups the records by key; the packed
// ones keep equal keys in record order and the histogram folds each run's
// values in that order.
TEST(KeySorter, GroupsRecordsByKeyAndFoldsEachRunInRecordOrder) {
  struct Case {
    unsigned records;
    std::vector<int> cardinalities;
    bool folds;
    bool skewed = false;  // three records in four share one middle code of the first dimension
  };
  const Case cases[] = {
      {1, {3}, true},
      {3000, {7, 9}, true},             // one histogram, filled directly
      {20000, {40, 30, 25}, true},      // one histogram, through buckets
      {20000, {40, 30, 25}, true, true},  // one bucket holds most records
      {2000, {32, 32}, true},           // the top bucket holds the key past the range
      {3000, {2000, 1500}, false},      // past the histogram: radix passes
      {500, {70000, 40000, 3}, false},  // no packed key: comparisons
      // Record numbers of 23 bits next to 10 key bits in a bucket: the
      // spread items take the wide layout.
      {(1u << 22) + 1, {1024, 1000}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.records << " records, " << c.cardinalities.size()
                                    << " dimensions");
    auto cube = random_cube(c.records, c.cardinalities, 17);
    fill_values(*cube);
    if (c.skewed) {
      int* codes = cube->codes(0);
      for (unsigned r = 0; r < c.records; ++r)
        if (r % 4 != 0) codes[r] = c.cardinalities[0] / 2;
    }
    std::vector<int> dims(c.cardinalities.size());
    std::iota(dims.begin(), dims.end(), 0);
    // The codes in mixed radix, which orders them as the sorter must.
    std::vector<std::int64_t> record_keys(c.records, 0);
    for (int d : dims) {
      const int* codes = cube->codes(static_cast<unsigned>(d));
      for (unsigned r = 0; r < c.records; ++r)
        record_keys[r] = record_keys[r] * c.cardinalities[static_cast<std::size_t>(d)] + codes[r];
    }
    auto key_of = [&](int record) { return record_keys[static_cast<std::size_t>(record)]; };
    std::vector<int> expected(c.records);
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](int a, int b) { return key_of(a) < key_of(b); });

    KeySorter sorter(*cube, dims);
    sorter.fold_columns({cube->facts(0)});
    work_array<GroupHeader> entries(c.records);
    work_vector<GroupHeader> runs;
    work_vector<std::uint32_t> keys;
    sorter.group_records(entries, c.records, runs, keys);

    const work_array<KeyStatistics::Entry> folds = sorter.take_folds(0);
    EXPECT_EQ(folds.size() != 0, c.folds);
    EXPECT_EQ(keys.size(), sorter.packed() ? runs.size() : 0u);
    std::size_t run = 0;
    for (unsigned i = 0; i < c.records;) {
      const std::int64_t key = key_of(expected[i]);
      unsigned end = i;
      std::vector<int> records;
      while (end < c.records && key_of(expected[end]) == key) records.push_back(expected[end++]);
      ASSERT_LT(run, runs.size());
      EXPECT_EQ(runs[run].link, -static_cast<int>(i) - 1);
      EXPECT_EQ(runs[run].first, entries[i].first);
      EXPECT_EQ(entries[i].link, -static_cast<int>(end - i) - 1);
      for (unsigned j = i; j < end; ++j) {
        EXPECT_EQ(key_of(entries[j].first), key);
        if (j > i) {
          EXPECT_EQ(entries[j].link, -1);
        }
        if (sorter.packed()) {
          EXPECT_EQ(entries[j].first, expected[j]);
        }
      }
      if (folds.size() != 0) {
        EXPECT_TRUE(same_bits(folds[run], fold(cube->facts(0), records)));
      }
      i = end;
      ++run;
    }
    EXPECT_EQ(run, runs.size());
  }
}

}  // namespace
