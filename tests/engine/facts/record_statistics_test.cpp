#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/views/dpoint.h"
#include "engine/facts/fact_modifier.h"
#include "engine/views/slice.h"
#include "engine/views/view.h"
#include "../views/permutation_fixture.h"

namespace {

using namespace KVOLAP;
using permutation_test::random_cube;
using permutation_test::to_simple;

constexpr double kStatisticsNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct LevelFillCase {
  std::string name;
  std::vector<int> chain;
  int hidden;  // values of dimension 0 hidden, from 1 on
};

// A failing case prints as its name.
void PrintTo(const LevelFillCase& c, std::ostream* os) { *os << c.name; }

std::string level_fill_case_name(const testing::TestParamInfo<LevelFillCase>& info) {
  return info.param.name;
}

// Minimum, maximum and average over records read through the cache (whole
// levels filled on the first read) against the same facts uncached, which
// walk the records of each cell; values include NaNs, signed zeros and
// infinities, whose comparisons decide which value a fold keeps.
struct RecordStatistics : testing::TestWithParam<LevelFillCase> {
  PTDirectSmartPtr<HyperCube> cube = random_cube(400, {3, 5, 4}, 11);
  PTDirectSmartPtr<FactsRegistry> registry{new FactsRegistry(cube.get())};
  PTDirectSmartPtr<FactSet> set{new FactSet(registry)};
  unsigned sum = static_cast<unsigned>(registry->add_basic_fact(0, kAggSum)->number());

  // Mostly signed zeros and NaNs, so that many groups end in a tie between
  // values that compare equal but differ in bits; a few numbers and
  // infinities make other groups' extremes.
  RecordStatistics() {
    const double ties[] = {-0.0, 0.0, kStatisticsNaN, -kStatisticsNaN};
    double* values = cube->facts(0);
    for (unsigned r = 0; r < cube->rows(); ++r) {
      const double other = r % 97 == 0 ? 1.0 : r % 101 == 0 ? -1.0 : r % 103 == 0 ? kInf : -kInf;
      values[r] = r % 97 && r % 101 && r % 103 && r % 107 ? ties[(r * 2654435761u) >> 30] : other;
    }
  }
  FactDescriptor* add(std::uint8_t code, bool cached) {
    return registry->add_modified_fact(sum, code, kCountRecords | (cached ? kFactCached : 0u));
  }
  void use(const FactDescriptor* f) { set->use_fact(static_cast<unsigned>(f->number()), true); }
  PTDirectSmartPtr<Permutation> build() {
    PTDirectSmartPtr<Permutation> p(
        new Permutation(set, to_simple(GetParam().chain), to_simple({0, 1, 2}), 127));
    if (GetParam().hidden > 0) {
      pvarn::bitarray hide(3);
      for (int v = 0; v < GetParam().hidden; ++v) hide.set(static_cast<std::size_t>((v + 1) % 3));
      p->set_filter(0, hide);
    }
    return p;
  }
};

// Reads every group of every level, last group first, so the fill starts
// from any group; compares the bits with the plain computation.
void expect_same_bits(Permutation& p, FactDescriptor& fast, FactDescriptor& plain) {
  for (int l = static_cast<int>(p.levels().size()) - 2; l >= -1; --l)
    for (int g = p.levels()[static_cast<std::size_t>(l + 1)].group_count() - 1; g >= 0; --g) {
      const DPoint point(Group{&p, l, g});
      ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.value(point)),
                std::bit_cast<std::uint64_t>(plain.value(point)))
          << "code " << int(fast.kind_code()) << " level " << l << " group " << g;
    }
}

TEST_P(RecordStatistics, FilledLevelsEqualTheCellByCellComputations) {
  std::vector<std::pair<FactDescriptor*, FactDescriptor*>> pairs;  // fast, plain
  for (std::uint8_t code : {kModMin, kModMax, kModAvg})
    pairs.emplace_back(add(code, true), add(code, false));
  for (auto [fast, plain] : pairs) {
    use(fast);
    use(plain);
  }
  PTDirectSmartPtr<Permutation> p = build();
  for (auto [fast, plain] : pairs) expect_same_bits(*p, *fast, *plain);
}

TEST_P(RecordStatistics, AFactAloneInItsSetIsFilledToo) {
  FactDescriptor* fast_max = add(kModMax, true);
  FactDescriptor* plain_max = add(kModMax, false);
  use(fast_max);
  use(plain_max);
  PTDirectSmartPtr<Permutation> p = build();
  expect_same_bits(*p, *fast_max, *plain_max);
}

// The pass that a minimum starts fills the key level's sums too: each is
// the sum of its run's values, added in record order. The values' scales
// differ widely, so another order rounds differently.
TEST_P(RecordStatistics, KeySumsFromThePassAddTheRunInRecordOrder) {
  double* values = cube->facts(0);
  for (unsigned r = 0; r < cube->rows(); ++r)
    values[r] = std::ldexp(r % 2 ? -1.0 - r % 7 : 1.0 + r % 5, static_cast<int>(r * 37 % 61) - 30);
  FactDescriptor* fast_min = add(kModMin, true);
  FactDescriptor* basic = registry->fact(static_cast<int>(sum));
  use(fast_min);
  use(basic);
  PTDirectSmartPtr<Permutation> p = build();
  fast_min->value(DPoint(Group{p.get(), -1, 0}));
  const int key_level = static_cast<int>(p->levels().size()) - 3;
  const double* column = cube->facts(0);
  for (int k = 0; k < p->key_level().group_count(); ++k) {
    double expected = 0.0;
    for (int r : permutation_test::key_records(*p, k)) expected += column[r];
    ASSERT_EQ(std::bit_cast<std::uint64_t>(basic->value(DPoint(Group{p.get(), key_level, k}))),
              std::bit_cast<std::uint64_t>(expected))
        << "key group " << k;
  }
}

// Permutations derived from one another share the statistics of their key
// groups: a pass reads the entries that an earlier pass of another of them
// stored, through the map from its own key groups. Each is read in its turn
// (the derived ones first, so the root reads through the numbers of the
// others too) and again after a filter gives one of them a store of its own;
// every level equals the cell-by-cell computation and every key group's sum
// the sum of its run in this permutation's record order.
TEST_P(RecordStatistics, DerivedPermutationsShareTheStatisticsOfTheirKeyGroups) {
  std::vector<std::pair<FactDescriptor*, FactDescriptor*>> pairs;  // fast, plain
  for (std::uint8_t code : {kModMin, kModMax, kModAvg})
    pairs.emplace_back(add(code, true), add(code, false));
  FactDescriptor* basic = registry->fact(static_cast<int>(sum));
  use(basic);
  for (auto [fast, plain] : pairs) {
    use(fast);
    use(plain);
  }
  PTDirectSmartPtr<Permutation> p = build();
  const std::vector<int> reversed(GetParam().chain.rbegin(), GetParam().chain.rend());
  PTDirectSmartPtr<Permutation> q(new Permutation(*p, to_simple(reversed), 127));
  PTDirectSmartPtr<Permutation> r(new Permutation(*q, to_simple({1, 2, 0}), 127));
  ASSERT_EQ(&q->key_statistics(), &p->key_statistics());
  ASSERT_EQ(&r->key_statistics(), &p->key_statistics());
  auto check = [&](Permutation& x) {
    for (auto [fast, plain] : pairs) expect_same_bits(x, *fast, *plain);
    const int key_level = static_cast<int>(x.levels().size()) - 3;
    const double* column = cube->facts(0);
    for (int k = 0; k < x.key_level().group_count(); ++k) {
      double expected = 0.0;
      for (int record : permutation_test::key_records(x, k)) expected += column[record];
      const double got = basic->value(DPoint(Group{&x, key_level, k}));
      // Which NaN operand an addition passes on is the compiler's choice.
      if (std::isnan(expected)) {
        ASSERT_TRUE(std::isnan(got)) << "key group " << k;
      } else {
        ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected))
            << "key group " << k;
      }
    }
  };
  for (Permutation* x : {r.get(), q.get(), p.get()}) check(*x);
  pvarn::bitarray hide(5);
  hide.set(2);
  if (q->set_filter(1, hide).first > 0) {
    EXPECT_NE(&q->key_statistics(), &p->key_statistics());
  }
  PTDirectSmartPtr<Permutation> s(new Permutation(*q, to_simple({2, 1}), 127));
  for (Permutation* x : {q.get(), s.get(), r.get()}) check(*x);
}

// Cached statistics over records survive re-arrangements of a slice (the
// levels they were computed on may be shared by the new permutations), the
// others are computed again: every cell of the view still equals the
// uncached computation.
TEST(RecordStatisticsInViews, CellsAfterEachRearrangementEqualThePlainComputation) {
  PTDirectSmartPtr<HyperCube> cube = random_cube(500, {4, 3, 5}, 5);
  double* values = cube->facts(0);
  const double mixed[] = {-0.0, 0.0, kStatisticsNaN, 2.5, -1.0, 0.0, kInf, 7.0};
  for (unsigned r = 0; r < cube->rows(); ++r) values[r] = mixed[(r * 2654435761u) >> 29];
  PTDirectSmartPtr<FactsRegistry> registry{new FactsRegistry(cube.get())};
  PTDirectSmartPtr<FactSet> set{new FactSet(registry)};
  const auto sum = static_cast<unsigned>(registry->add_basic_fact(0, kAggSum)->number());
  // Statistics over records, and over leaves and children, which depend on
  // the arrangement and must be computed again.
  const std::pair<std::uint8_t, std::uint32_t> kinds[] = {
      {kModMin, kCountRecords},   {kModMax, kCountRecords}, {kModAvg, kCountRecords},
      {kModMax, kCountKeyGroups}, {kModMax, kCountLeaves},  {kModSum, kCountChildren}};
  std::vector<std::pair<int, int>> pairs;  // fast, plain
  for (auto [code, level] : kinds)
    pairs.emplace_back(
        registry->add_modified_fact(sum, code, level | std::uint32_t{kFactCached})->number(),
        registry->add_modified_fact(sum, code, level)->number());
  for (auto [fast, plain] : pairs) {
    set->use_fact(static_cast<unsigned>(fast), true);
    set->use_fact(static_cast<unsigned>(plain), true);
  }
  PTDirectSmartPtr<Slice> slice(
      new Slice(set, to_simple({0, 2}), 1, to_simple({0, 1, 2}), Slice::HOR));
  PTDirectSmartPtr<View> view(new View(slice, INT_MAX, INT_MAX));
  struct Step {
    std::vector<int> order;
    Slice::axis_t root;
  };
  const Step steps[] = {{{0, 2}, Slice::HOR}, {{2, 0}, Slice::ANY}, {{0, 1, 2}, Slice::ANY},
                        {{0, 2}, Slice::ANY}, {{0, 2}, Slice::VER}, {{1, 0, 2}, Slice::ANY}};
  for (const Step& step : steps) {
    slice->set_permutation(to_simple(step.order), 1, step.root);
    for (int r = 0; r < view->axis(0).size(); ++r)
      for (int c = 0; c < view->axis(1).size(); ++c) {
        const View::Cell cell(*view, c, r);
        for (auto [fast, plain] : pairs)
          ASSERT_EQ(std::bit_cast<std::uint64_t>(cell.value(fast)),
                    std::bit_cast<std::uint64_t>(cell.value(plain)))
              << "fact " << fast << " cell " << r << ", " << c << " order size "
              << step.order.size();
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Chains, RecordStatistics,
                         testing::Values(LevelFillCase{"one_dimension", {0}, 0},
                                         LevelFillCase{"two_dimensions", {2, 0}, 0},
                                         LevelFillCase{"three_dimensions", {1, 2, 0}, 0},
                                         LevelFillCase{"filtered", {0, 2}, 1},
                                         LevelFillCase{"filtered_three_dimensions", {1, 0, 2}, 1},
                                         LevelFillCase{"all_hidden", {2, 0}, 3}),
                         level_fill_case_name);

}  // namespace
