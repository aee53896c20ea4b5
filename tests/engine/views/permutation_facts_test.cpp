/*
 * Checks how a permutation sets up, shares and drops the cached values of facts. Switching a fact
 * on or off in the fact set reaches the permutations built on it, and each level keeps a line per
 * fact. Values that do not depend on the chain can pass to a derived permutation, while a filter
 * makes that permutation start again with values of its own.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/facts/basic_fact.h"
#include "engine/facts/fact_modifier.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/facts_registry.h"
#include "engine/formula/calc_error_value.h"
#include "engine/grouping/hyper_cube.h"
#include "engine/views/permutation.h"
#include "permutation_fixture.h"

namespace {

using namespace KVOLAP;
using permutation_test::random_cube;
using permutation_test::to_simple;
using DimFactData = Dimension::FactData;

// The order of members matters: the registry needs the cube, the set needs the registry, and the
// aggregator list must exist before the mixed fact uses it.
struct PermutationFacts : testing::Test {
  // 24 records with distinct keys (4 x 6), so the key level is single records.
  PTDirectSmartPtr<HyperCube> cube = [] {
    auto c = random_cube(24, {4, 6}, 1);
    // Record 13, for example, gets the codes 13 / 6 = 2 and 13 % 6 = 1.
    for (int r = 0; r < 24; ++r) c->codes(0)[r] = r / 6, c->codes(1)[r] = r % 6;
    return c;
  }();
  PTDirectSmartPtr<FactsRegistry> registry{new FactsRegistry(cube.get())};
  PTDirectSmartPtr<FactSet> set{new FactSet(registry)};
  // The list ends at dimension -1. The fact takes the minimum along dimension 1 and sums along the
  // others, so its value can depend on the order of the chain.
  const dim_aggregator_t min_along_1[2] = {{1, kAggMin}, {-1, 0}};
  FactDescriptor* sum = registry->add_basic_fact(0, kAggSum);
  FactDescriptor* mixed = registry->add_basic_fact(0, kAggSum, min_along_1);
  FactDescriptor* count = registry->add_modified_fact(0, kModCount, kCountRecords);

  PTDirectSmartPtr<Permutation> build(const std::vector<int>& chain) {
    return new Permutation(set, to_simple(chain), to_simple({0, 1}), 127);
  }
  static const DimFactData::factcache_t& entry(const Dimension& level, const FactDescriptor* fact) {
    return level.facts->index[static_cast<std::size_t>(fact->cache_line())];
  }
};

TEST_F(PermutationFacts, LinesAreSetUpOnEveryLevelByMode) {
  // One fact is switched on before the permutation is built and two after it, so both ways of
  // setting up a line are covered.
  set->use_fact(static_cast<unsigned>(sum->number()), true);
  auto p = build({0});
  set->use_fact(static_cast<unsigned>(mixed->number()), true);
  set->use_fact(static_cast<unsigned>(count->number()), true);
  for (const Dimension& level : p->levels()) {
    EXPECT_TRUE(level.facts->is_set_up(static_cast<unsigned>(count->cache_line())));
    const bool mapped = level.facts->single_records;
    EXPECT_EQ(entry(level, sum).values, mapped ? cube->facts(0) : nullptr)
        << "cube column at single records";
    EXPECT_EQ(entry(level, sum).flags & DimFactData::kShared, DimFactData::kShared)
        << "one aggregator everywhere";
    // With mixed aggregators values can be shared just where each group is a single record and
    // nothing is aggregated.
    EXPECT_EQ(entry(level, mixed).flags & DimFactData::kShared, mapped ? DimFactData::kShared : 0u);
    EXPECT_EQ(entry(level, count).values, nullptr) << "a group-bound fact gets its own column";
  }
  EXPECT_TRUE(p->key_level().facts->single_records);

  set->use_fact(static_cast<unsigned>(sum->number()), false);
  for (const Dimension& level : p->levels())
    EXPECT_FALSE(level.facts->is_set_up(static_cast<unsigned>(sum->cache_line())))
        << "dropped on every level";
}

TEST_F(PermutationFacts, DerivedLevelsKeepSharedValuesAndFiltersStartAfresh) {
  set->use_fact(static_cast<unsigned>(sum->number()), true);
  set->use_fact(static_cast<unsigned>(mixed->number()), true);
  auto parent = build({0, 1});
  const auto line = static_cast<unsigned>(sum->cache_line());
  const auto local = static_cast<unsigned>(mixed->cache_line());
  // Planted by hand as markers: a 12 found later must have been carried over, since nothing here
  // computes it.
  parent->levels()[1].facts->values(line)[0] = 12;
  parent->levels()[1].facts->values(local)[0] = 13;

  PTDirectSmartPtr<Permutation> derived(new Permutation(*parent, to_simple({0}), 127));
  EXPECT_NE(derived->levels()[1].facts, parent->levels()[1].facts);
  EXPECT_EQ(derived->levels()[1].facts->values(line)[0], 12)
      << "the shared vector survives the copy";
  // The mixed fact depends on the chain, so its 13 must not reach the derived permutation.
  EXPECT_TRUE(is_not_computed(derived->levels()[1].facts->values(local)[0]));

  pvarn::bitarray hide(4);
  hide.set(3);
  // Hiding records changes the totals, so the derived permutation has to let go of the shared
  // vector instead of clearing it, or the parent would lose its 12.
  derived->set_filter(0, hide);
  EXPECT_TRUE(derived->levels()[1].facts->is_set_up(line)) << "set up again after the filter";
  EXPECT_TRUE(is_not_computed(derived->levels()[1].facts->values(line)[0]));
  EXPECT_EQ(parent->levels()[1].facts->values(line)[0], 12) << "the parent keeps its values";

  derived->refresh_facts(0);
  EXPECT_TRUE(derived->levels()[1].facts->is_set_up(line));
}

}  // namespace
