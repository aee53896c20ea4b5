/*
 * Compares fact values read through a Permutation with values worked out from the raw records. The
 * parameterized tests build a random cube, register facts, mark them as used in a FactSet, build
 * the permutation and then visit its groups level by level. BruteForce supplies the expected basic
 * values and the record sets of the groups, and a local statistic function folds them for modified
 * facts. The remaining tests look at when cached cells are computed, what facts in error return,
 * and how rank facts order siblings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/facts/algorithm.h"
#include "engine/facts/basic_fact.h"
#include "engine/views/dpoint.h"
#include "engine/facts/fact_modifier.h"
#include "engine/formula/calc_error_value.h"
#include "engine/facts/info_fact.h"
#include "../views/permutation_fixture.h"

namespace {

using namespace KVOLAP;
using permutation_test::random_cube;
using permutation_test::to_simple;
using Records = std::vector<int>;

// Brute force over the raw records of a permutation: the records beneath
// each group, split level by level as the permutation's levels split them.
struct BruteForce {
  // Held by reference, so the permutation must outlive this object. The members below are worked
  // out from it in declaration order.
  const Permutation& p;
  const HyperCube& cube = *p.cube();
  int n = static_cast<int>(p.dimensions().size());
  // levels() starts with the root, level -1, so level l sits at index l + 1 and the last level is
  // size - 2: with five entries the levels run from -1 to 3.
  int record_level = static_cast<int>(p.levels().size()) - 2;

  // The records of group g of level l, from the raw records.
  Records records(int l, int g) const {
    // A group of the record level is a single record, so no walk over linked records is needed.
    if (l == record_level) return {p.record_level().entry(g).first};
    std::vector<int> out;
    permutation_test::linked_records(p, l, g, out);
    return out;
  }
  std::vector<int> tuple(int l, int r) const {
    if (l == record_level) return {r};
    // The codes that tell the groups of a level apart. Within the chain they are those of its
    // first l + 1 dimensions: for chain {1, 2, 0}, level 1 goes by dimensions 1 and 2. Below the
    // chain all grouping dimensions count.
    const std::vector<int>& dims = l < n ? p.dimensions() : p.grouping_dimensions();
    const std::size_t size = l < n ? static_cast<std::size_t>(l) + 1 : dims.size();
    return permutation_test::codes_of(cube, dims, size, r);
  }
  // The record sets of the groups of level `to` beneath `rs`, in group order.
  std::vector<Records> split(const Records& rs, int to) const {
    // The map sorts by code tuple, which gives the groups in ascending order of codes. basic()
    // relies on this order, because a last-value aggregator takes the final group. Within a group
    // the records stay in the order they came in.
    std::map<std::vector<int>, Records> groups;
    for (int r : rs) groups[tuple(to, r)].push_back(r);
    std::vector<Records> out;
    for (auto& [t, g] : groups) out.push_back(g);
    return out;
  }
  // Folds one level at a time through recursion, because each level may have its own aggregator
  // and the result depends on the order of folding. With a sum on the inner level and a maximum on
  // the outer, records {1, 2} and {2} give max(3, 2) = 3, while one sum over all gives 5 and one
  // maximum gives 2.
  double basic(const BasicFact& f, int l, const Records& rs) const {
    if (l == record_level) return cube.facts(0)[rs[0]];
    std::vector<double> v;
    for (const Records& c : split(rs, l + 1)) v.push_back(basic(f, l + 1, c));
    // Index l + 2 is level l + 1: the values in v belong to the groups of the next level down, so
    // that level's dimension chooses the aggregator.
    const int dim = p.levels()[static_cast<std::size_t>(l + 2)].level;
    switch (f.aggregator(dim)) {
      case kAggSum: {
        double s = 0;
        for (double x : v) s += x;
        return s;
      }
      case kAggMin:
        return *std::min_element(v.begin(), v.end());
      case kAggMax:
        return *std::max_element(v.begin(), v.end());
      // What remains is the last-value aggregator. v is not empty here, as a group holds at least
      // one record.
      default:
        return v.back();
    }
  }
  // Every (level, group) of the permutation, record level included.
  void each_point(const std::function<void(int, int)>& visit) const {
    for (int l = -1; l <= record_level; ++l)
      for (int g = 0; g < p.levels()[static_cast<std::size_t>(l + 1)].group_count(); ++g)
        visit(l, g);
  }
};

DPoint at(Permutation* p, int l, int g) {
  return DPoint(Group{p, l, g});
}

// The parameter is the chain of dimensions, outermost first. The seed is fixed, so every chain is
// tested on the same cube of 300 records.
struct FactValue : testing::TestWithParam<std::vector<int>> {
  PTDirectSmartPtr<HyperCube> cube = random_cube(300, {3, 5, 4}, 7);
  PTDirectSmartPtr<FactsRegistry> registry{new FactsRegistry(cube.get())};
  PTDirectSmartPtr<FactSet> set{new FactSet(registry)};

  FactDescriptor* use(FactDescriptor* f) {
    set->use_fact(static_cast<unsigned>(f->number()), true);
    return f;
  }
  PTDirectSmartPtr<Permutation> build() {
    return new Permutation(set, to_simple(GetParam()), to_simple({0, 1, 2}), 127);
  }
};

TEST_P(FactValue, BasicAndCountFactsMatchAGroupByOfTheRecords) {
  // Maximum along dimension 0 and minimum along 2; dimension 1 is not listed and takes the fact's
  // own sum.
  const dim_aggregator_t mixed[] = {{0, kAggMax}, {2, kAggMin}, {-1, 0}};
  std::vector<BasicFact*> basics;
  for (std::uint8_t a : {kAggSum, kAggMin, kAggMax, kAggLast})
    basics.push_back(static_cast<BasicFact*>(use(registry->add_basic_fact(0, a))));
  basics.push_back(static_cast<BasicFact*>(use(registry->add_basic_fact(0, kAggSum, mixed))));
  std::vector<FactDescriptor*> counts;
  for (std::uint8_t level : {kCountLeaves, kCountChildren, kCountKeyGroups, kCountRecords})
    counts.push_back(use(registry->add_modified_fact(0, kModCount, level)));
  auto p = build();
  const BruteForce bf{*p};
  const int deepest = p->deepest_level();

  // Twice: the second pass reads the cached cells.
  for (int pass = 0; pass < 2; ++pass) {
    bf.each_point([&](int l, int g) {
      const Records rs = bf.records(l, g);
      for (BasicFact* f : basics)
        ASSERT_EQ(f->value(at(p.get(), l, g)), bf.basic(*f, l, rs))
            << "aggregator " << int(f->aggregator_id()) << " level " << l << " group " << g;
      // A count is the number of groups of its target level beneath the point, and 1 once the
      // point is at or below that level. The count of children stops at the deepest chain level:
      // there it is 1, however many records the group has.
      const double leaves = l < deepest ? double(bf.split(rs, deepest).size()) : 1;
      const double children = l < deepest ? double(bf.split(rs, l + 1).size()) : 1;
      const int key_level = bf.record_level - 1;
      const double keys = l < key_level ? double(bf.split(rs, key_level).size()) : 1;
      const double records = l < bf.record_level ? double(rs.size()) : 1;
      // The order must match the order in which counts was filled, since both are read with the
      // same index.
      const double expected[] = {leaves, children, keys, records};
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(counts[c]->value(at(p.get(), l, g)), expected[c])
            << "count level " << c * 4 << " level " << l << " group " << g;
    });
  }
  EXPECT_EQ(counts[3]->value(at(p.get(), -1, 0)), 300.0);
}

// A statistic computed directly from its members.
double statistic(std::uint8_t code, const std::vector<double>& v) {
  // Needs at least one value: the minimum and maximum dereference an iterator into v, and n is a
  // divisor.
  const double n = double(v.size());
  double s = 0, q = 0;
  for (double x : v) s += x, q += x * x;
  const double mean = s / n;
  double dev = 0, sq = 0;
  for (double x : v) dev += std::fabs(x - mean), sq += (x - mean) * (x - mean);
  const double inf = std::numeric_limits<double>::infinity();
  switch (code) {
    case kModSum:
      return s;
    case kModMin:
      return *std::min_element(v.begin(), v.end());
    case kModMax:
      return *std::max_element(v.begin(), v.end());
    case kModAvg:
      return mean;
    case kModAveDev:
      return dev / n;
    case kModVar:
      // A single value would give 0 / 0, a NaN, so infinity is returned outright, as the routines
      // do.
      return v.size() > 1 ? sq / (n - 1) : inf;
    case kModStdDev:
      return v.size() > 1 ? std::sqrt(sq / (n - 1)) : inf;
    case kModVarP:
      return sq / n;
    case kModStdDevP:
      return std::sqrt(sq / n);
    default:
      return std::sqrt(q / n);
  }
}

TEST_P(FactValue, ModifiedAndReferenceFactsMatchADirectComputation) {
  const dim_aggregator_t mixed[] = {{0, kAggMax}, {2, kAggMin}, {-1, 0}};
  // The mixed source does not sum along every level, so its sums are read.
  BasicFact* sources[] = {static_cast<BasicFact*>(registry->add_basic_fact(0, kAggSum)),
                          static_cast<BasicFact*>(registry->add_basic_fact(0, kAggSum, mixed))};
  // Keeps what a fact was made from, so that the check can work out its value again.
  struct Modified {
    FactDescriptor* fact;
    BasicFact* source;
    std::uint8_t code;
    std::uint8_t level;
  };
  std::vector<Modified> facts;
  std::vector<std::pair<FactDescriptor*, BasicFact*>> refs;
  for (BasicFact* s : sources) {
    const auto n = static_cast<unsigned>(s->number());
    refs.emplace_back(use(registry->add_modified_fact(n, kModNone, 0)), s);
    // Runs through all codes from SUM to RMS at the four count levels. Bit 0, the cached flag,
    // comes from the code: odd codes such as SUM and MAX are cached, even ones such as MIN and AVG
    // are not, so both ways of reading get tested.
    for (std::uint8_t code = kModSum; code <= kModRms; ++code)
      for (std::uint8_t level : {kCountLeaves, kCountChildren, kCountKeyGroups, kCountRecords})
        facts.push_back(
            {use(registry->add_modified_fact(n, code, level | (code & 1))), s, code, level});
  }
  auto p = build();
  const BruteForce bf{*p};
  const int deepest = p->deepest_level();
  // Indexed by count level / 4, as the count levels go up in steps of 4. The -1 for children is
  // just a filler, because that target depends on the point and is set inside the loop.
  const int targets[] = {deepest, -1, bf.record_level - 1, bf.record_level};

  bf.each_point([&](int l, int g) {
    const Records rs = bf.records(l, g);
    for (auto [ref, source] : refs)
      ASSERT_EQ(ref->value(at(p.get(), l, g)), bf.basic(*source, l, rs));
    for (const Modified& m : facts) {
      int target = targets[m.level / 4];
      // At the deepest chain level this gives l itself, so the point is its own only member.
      if (m.level == kCountChildren) target = std::min(l + 1, deepest);
      // When the target is not below the point, the one member is the source's value at the point.
      // Over that single member VARP must be 0 and VAR infinite.
      std::vector<double> members;
      if (target <= l)
        members.push_back(bf.basic(*m.source, l, rs));
      else
        for (const Records& c : bf.split(rs, target))
          members.push_back(bf.basic(*m.source, target, c));
      const double expected = statistic(m.code, members);
      const double got = m.fact->value(at(p.get(), l, g));
      // The difference of two infinities is a NaN, so a tolerance means nothing for them and they
      // are compared directly. For the others the tolerance is 1e-9 below 1 and grows with the
      // value above it.
      if (std::isinf(expected))
        ASSERT_EQ(got, expected);
      else
        ASSERT_NEAR(got, expected, 1e-9 * std::max(1.0, std::fabs(expected)))
            << "code " << int(m.code) << " count level " << int(m.level) << " level " << l
            << " group " << g;
    }
  });
}

// Each chain is named by its dimensions, outermost first: "Dims_1_2_0".
INSTANTIATE_TEST_SUITE_P(Chains, FactValue,
                         testing::Values(std::vector<int>{0}, std::vector<int>{2, 0},
                                         std::vector<int>{1, 2, 0}),
                         [](const testing::TestParamInfo<std::vector<int>>& chain) {
                           std::string name = "Dims";
                           for (int dim : chain.param) name += "_" + std::to_string(dim);
                           return name;
                         });

// Keys over dimensions 0 and 1 of a cube of three: the records of a key group
// differ in dimension 2. A minimum, maximum or last-value fact folds them
// with its own aggregator, a sum fact sums them, and a sum fact that takes
// minima along every cube dimension (the same per-dimension aggregators as
// the minimum fact) keeps a line of its own: its key groups show sums.
struct RecordFold : testing::TestWithParam<std::vector<int>> {};

std::string chain_case_name(const testing::TestParamInfo<std::vector<int>>& chain) {
  // An empty chain gets a name of its own, and {1, 0} becomes Chain10.
  std::string name = chain.param.empty() ? "NoChain" : "Chain";
  for (int d : chain.param) name += std::to_string(d);
  return name;
}

TEST_P(RecordFold, KeyGroupsFoldTheirRecordsWithTheFactsAggregator) {
  auto cube = random_cube(300, {3, 5, 4}, 5);
  double* column = cube->facts(0);
  // Replaces the random values with whole numbers from -100 to 100. Sums of these are exact in a
  // double, so the test can compare for equality whatever the order of adding.
  for (unsigned r = 0; r < cube->rows(); ++r) column[r] = double(int(r * 37 % 201) - 100);
  PTDirectSmartPtr<FactsRegistry> registry{new FactsRegistry(cube.get())};
  PTDirectSmartPtr<FactSet> set{new FactSet(registry)};
  const dim_aggregator_t minima[] = {{0, kAggMin}, {1, kAggMin}, {2, kAggMin}, {-1, 0}};
  FactDescriptor* facts[] = {registry->add_basic_fact(0, kAggMin),
                             registry->add_basic_fact(0, kAggMax),
                             registry->add_basic_fact(0, kAggLast),
                             registry->add_basic_fact(0, kAggSum),
                             registry->add_basic_fact(0, kAggSum, minima)};
  for (FactDescriptor* f : facts) set->use_fact(static_cast<unsigned>(f->number()), true);
  EXPECT_NE(facts[0]->cache_line(), facts[4]->cache_line());
  PTDirectSmartPtr<Permutation> p(
      new Permutation(set, to_simple(GetParam()), to_simple({0, 1}), 127));
  const BruteForce bf{*p};
  // The level just above the records, whose groups hold records that agree in dimensions 0 and 1.
  const int key_level = bf.record_level - 1;
  for (int pass = 0; pass < 2; ++pass)
    bf.each_point([&](int l, int g) {
      if (l > key_level) return;
      const Records rs = bf.records(l, g);
      std::vector<double> v;
      for (int r : rs) v.push_back(column[r]);
      double sum = 0;
      for (double x : v) sum += x;
      const double expected[] = {*std::min_element(v.begin(), v.end()),
                                 *std::max_element(v.begin(), v.end()), v.back(), sum, sum};
      // The fifth fact sums records only within a key group and takes minima above it, so its
      // plain sum holds at the key level alone. Key groups with sums 5 and -2 give -2 one level
      // up, not 3.
      for (int f = 0; f < (l == key_level ? 5 : 4); ++f)
        ASSERT_EQ(facts[f]->value(at(p.get(), l, g)), expected[f])
            << "fact " << f << " level " << l << " group " << g;
    });
}

INSTANTIATE_TEST_SUITE_P(Chains, RecordFold,
                         testing::Values(std::vector<int>{}, std::vector<int>{0},
                                         std::vector<int>{1, 0}),
                         chain_case_name);

TEST(FactValueCache, ComputesOnceAndRecomputesTheSentinel) {
  auto cube = random_cube(40, {4}, 3);
  PTDirectSmartPtr<FactsRegistry> registry{new FactsRegistry(cube.get())};
  PTDirectSmartPtr<FactSet> set{new FactSet(registry)};
  FactDescriptor* sum = registry->add_basic_fact(0, kAggSum);
  set->use_fact(static_cast<unsigned>(sum->number()), true);
  PTDirectSmartPtr<Permutation> p(new Permutation(set, to_simple({0}), to_simple({0}), 127));
  // The root is level -1, group 0; its cells are those of levels()[0], where group 0 is cell 0.
  const DPoint root = at(p.get(), -1, 0);
  double total = 0;
  for (int r = 0; r < 40; ++r) total += cube->facts(0)[r];
  ASSERT_EQ(sum->value(root), total);
  // A changed cell is what the next read returns: no second computation.
  double* cells = p->levels()[0].facts->values(static_cast<unsigned>(sum->cache_line()));
  cells[0] = -1;
  EXPECT_EQ(sum->value(root), -1);
  // The cell itself tells whether it has been computed. Putting the marker back makes the next
  // read work out the value again, and the -1 written before is gone.
  cells[0] = not_computed_value();
  EXPECT_EQ(sum->value(root), total);
}

// Answers a number made of the point's level and group; counts its calls.
struct PointNumber : Algorithm {
  int calls = 0;
  int fact = -2;
  double calculate(AlgorithmContext& c) override {
    ++calls;
    fact = c.fact;
    // Read directly, the fact is calculated with a path that starts and ends at the point itself.
    EXPECT_EQ(c.path_first, c.point);
    EXPECT_EQ(c.path_last, c.point);
    // Different for every point as long as a level has fewer than 100 groups; the root gives -100.
    return c.point->level * 100 + c.point->group;
  }
};

TEST(FactValueCache, CalculatedFactsComputeAtTheirPointOnce) {
  auto cube = random_cube(40, {4, 3}, 3);
  PTDirectSmartPtr<FactsRegistry> registry{new FactsRegistry(cube.get())};
  PTDirectSmartPtr<FactSet> set{new FactSet(registry)};
  // The plain pointer is kept to read the counters later, while the object itself is handed over
  // through PAlgorithm.
  auto* algorithm = new PointNumber;
  FactDescriptor* f = registry->add_calculated_fact(PAlgorithm(algorithm), {}, kFactCached);
  set->use_fact(static_cast<unsigned>(f->number()), true);
  PTDirectSmartPtr<Permutation> p(new Permutation(set, to_simple({0, 1}), to_simple({0, 1}), 127));
  int points = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (int l = -1; l < 2; ++l)
      for (int g = 0; g < p->levels()[static_cast<std::size_t>(l + 1)].group_count(); ++g, ++points)
        ASSERT_EQ(f->value(at(p.get(), l, g)), l * 100 + g);
  // points counts both passes, so half of it is the number of different points. Equal calls mean
  // that the second pass calculated nothing.
  EXPECT_EQ(algorithm->calls, points / 2);
  EXPECT_EQ(algorithm->fact, f->number());
}

TEST(FactValueCache, ErrorFactsGiveTheNotAvailableValue) {
  auto cube = random_cube(40, {4}, 3);
  PTDirectSmartPtr<FactsRegistry> registry{new FactsRegistry(cube.get())};
  PTDirectSmartPtr<FactSet> set{new FactSet(registry)};
  FactDescriptor* sum = registry->add_basic_fact(0, kAggSum);
  FactDescriptor* ref =
      registry->add_modified_fact(static_cast<unsigned>(sum->number()), kModNone, 0);
  FactDescriptor* avg =
      registry->add_modified_fact(static_cast<unsigned>(sum->number()), kModAvg, 1);
  set->use_fact(static_cast<unsigned>(ref->number()), true);
  set->use_fact(static_cast<unsigned>(avg->number()), true);
  PTDirectSmartPtr<Permutation> p(new Permutation(set, to_simple({0}), to_simple({0}), 127));
  // Returns false because ref and avg are still built on the sum. The permutation exists by now,
  // so the facts turn into errors under a structure already in place.
  EXPECT_FALSE(registry->remove_fact(static_cast<unsigned>(sum->number())));
  const double error = calc_error_value(kCalcNotAvailable);
  for (FactDescriptor* f : {ref, avg}) {
    ASSERT_TRUE(f->has_error());
    const double v = f->value(at(p.get(), -1, 0));
    // Comparing bits checks the exact pattern and would also work for a NaN, which does not equal
    // itself.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(error))
        << (f == ref ? "uncached" : "cached");
  }
}

}  // namespace

namespace {

// One record per code of a single dimension, with the given values.
struct RankCase {
  PTDirectSmartPtr<HyperCube> cube;
  PTDirectSmartPtr<FactsRegistry> registry;
  PTDirectSmartPtr<FactSet> set;
  FactDescriptor* sum;

  explicit RankCase(const std::vector<double>& values) {
    const int n = static_cast<int>(values.size());
    cube = random_cube(static_cast<unsigned>(n), {n}, 1);
    // Record r gets code r, so each group of level 0 holds one record and group g has the value
    // values[g]. The random contents are all overwritten.
    for (int r = 0; r < n; ++r) cube->codes(0)[r] = r, cube->facts(0)[r] = values[r];
    registry = new FactsRegistry(cube.get());
    set = new FactSet(registry);
    sum = registry->add_basic_fact(0, kAggSum);
  }
  FactDescriptor* rank(FactDescriptor* source, bool descending) {
    FactDescriptor* f =
        registry->add_modified_fact(static_cast<unsigned>(source->number()), kModRank,
                                    descending ? std::uint8_t{kFactDescending} : std::uint8_t{0});
    set->use_fact(static_cast<unsigned>(f->number()), true);
    return f;
  }
  PTDirectSmartPtr<Permutation> build() {
    return new Permutation(set, to_simple({0}), to_simple({0}), 127);
  }
  // One rank for each group of level 0, which is levels()[1]; the result lines up with the values
  // given to the constructor.
  std::vector<double> ranks(FactDescriptor* f, Permutation* p) {
    std::vector<double> out;
    for (int g = 0; g < p->levels()[1].group_count(); ++g) out.push_back(f->value(at(p, 0, g)));
    return out;
  }
};

TEST(RankFact, RanksSiblingsInBothDirectionsAndThroughRankFacts) {
  // Ascending, 1 is first, 3 second and 5 third, hence {3, 1, 2}. The facts over rank facts rank
  // those ranks: descending over {1, 3, 2}, the 3 comes first, so the record with value 1 gets
  // rank 1 again.
  RankCase c({5, 1, 3});
  FactDescriptor* up = c.rank(c.sum, false);
  FactDescriptor* down = c.rank(c.sum, true);
  FactDescriptor* down_of_up = c.rank(up, true);
  FactDescriptor* down_of_down = c.rank(down, true);
  auto p = c.build();
  EXPECT_EQ(c.ranks(up, p.get()), (std::vector<double>{3, 1, 2}));
  EXPECT_EQ(c.ranks(down, p.get()), (std::vector<double>{1, 3, 2}));
  EXPECT_EQ(c.ranks(down_of_up, p.get()), (std::vector<double>{1, 3, 2})) << "largest first";
  EXPECT_EQ(c.ranks(down_of_down, p.get()), (std::vector<double>{3, 1, 2})) << "smallest first";
  // The root has no siblings, so it ranks first in both directions.
  EXPECT_EQ(up->value(at(p.get(), -1, 0)), 1);
  EXPECT_EQ(down->value(at(p.get(), -1, 0)), 1);
}

TEST(RankFact, SingleChildAndNonFiniteValues) {
  RankCase single({7});
  FactDescriptor* down = single.rank(single.sum, true);
  auto p = single.build();
  EXPECT_EQ(single.ranks(down, p.get()), (std::vector<double>{1}));

  const double inf = std::numeric_limits<double>::infinity();
  RankCase c({std::nan(""), 2, inf, -1});
  FactDescriptor* up = c.rank(c.sum, false);
  auto q = c.build();
  const std::vector<double> r = c.ranks(up, q.get());
  EXPECT_EQ(r[3], 1);
  EXPECT_EQ(r[1], 2);
  // The NaN and the infinity share the places behind the finite values; which of the two comes
  // first is left open.
  EXPECT_GE(std::min(r[0], r[2]), 3) << "not finite after every finite value";
}

TEST(RankFact, ManySiblingsOnStackOrHeap) {
  for (int n : {2048, 2049}) {
    std::vector<double> values(static_cast<std::size_t>(n));
    // 7919 shares no factor with 2048 or 2049, so the values are 0 to n - 1 in mixed order without
    // ties, and each rank is the value plus 1. For n = 2048, i = 1 gives 7919 % 2048 = 1775 and so
    // rank 1776.
    for (int i = 0; i < n; ++i) values[static_cast<std::size_t>(i)] = (i * 7919) % n;
    RankCase c(values);
    FactDescriptor* up = c.rank(c.sum, false);
    auto p = c.build();
    const std::vector<double> r = c.ranks(up, p.get());
    for (int i = 0; i < n; ++i)
      ASSERT_EQ(r[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(i)] + 1) << n;
  }
}

}  // namespace
