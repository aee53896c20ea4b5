// Random cubes and brute-force checks of a permutation's levels and of the
// fact values read from them.
//
// check_permutation() walks every level of a permutation and compares it
// with a group-by over the raw records that a predicate leaves visible: the
// number of groups, their order, their coordinates and the records beneath
// each group, found through key groups and through child links.
// Ties among records of one key are not ordered, so records are compared as
// sets.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "engine/facts/aggregator.h"
#include "engine/views/dpoint.h"
#include "engine/facts/fact_modifier.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/facts_registry.h"
#include "engine/grouping/hyper_cube.h"
#include "engine/views/permutation.h"

namespace permutation_test {

using namespace KVOLAP;

// A cube of `records` records whose dimension d has cardinalities[d] values
// drawn at random (each value used at least once when records allow), and
// one fact of small integers.
inline PTDirectSmartPtr<HyperCube> random_cube(unsigned records,
                                               const std::vector<int>& cardinalities,
                                               unsigned seed) {
  PTDirectSmartPtr<HyperCube> cube(
      new HyperCube(records, static_cast<unsigned>(cardinalities.size()), 1));
  std::mt19937 rng(seed);
  for (std::size_t d = 0; d < cardinalities.size(); ++d) {
    const int card = cardinalities[d];
    int* codes = cube->codes(static_cast<unsigned>(d));
    for (unsigned r = 0; r < records; ++r)
      codes[r] =
          r < static_cast<unsigned>(card) ? static_cast<int>(r) : static_cast<int>(rng() % card);
    std::shuffle(codes, codes + records, rng);
    cube->cardinalities[d] = card;
  }
  double* fact = cube->facts(0);
  for (unsigned r = 0; r < records; ++r) fact[r] = static_cast<double>(rng() % 100);
  return cube;
}

// A fact set over a new registry of the cube, which the registry keeps alive.
inline PTDirectSmartPtr<FactSet> facts_of(HyperCube* cube) {
  return new FactSet(new FactsRegistry(cube));
}

inline simple_vector<int> to_simple(const std::vector<int>& v) {
  simple_vector<int> s(v.size());
  std::copy(v.begin(), v.end(), s.begin());
  return s;
}

using Tuple = std::vector<int>;

inline Tuple codes_of(const HyperCube& cube, const std::vector<int>& dims, std::size_t n,
                      int record) {
  Tuple t;
  for (std::size_t i = 0; i < n; ++i)
    t.push_back(cube.codes(static_cast<unsigned>(dims[i]))[record]);
  return t;
}

// The records of key group k, in record-level order.
inline std::vector<int> key_records(const Permutation& p, int k) {
  const Dimension& key = p.key_level();
  const GroupHeader* records = p.record_level().groups->entries.begin();
  const int start = -key.entry(k).link - 1;
  const int run = -records[start].link - 1;
  std::vector<int> out;
  for (int i = start; i < start + run; ++i) out.push_back(records[i].first);
  return out;
}

// The records beneath group g of level l, found through the child links.
inline void linked_records(const Permutation& p, int l, int g, std::vector<int>& out) {
  const std::vector<Dimension>& levels = p.levels();
  const Dimension* level = &levels[static_cast<std::size_t>(l + 1)];
  const int first = Dimension::first_descendant(level, g, 0);
  const int end = Dimension::descendants_end(level, g, 0);
  if (level->entry(g).link < 0) {
    const GroupHeader* records = p.record_level().groups->entries.begin();
    for (int i = first; i < end; ++i) out.push_back(records[i].first);
    return;
  }
  for (int c = first; c < end; ++c) linked_records(p, l + 1, c, out);
}

inline void check_permutation(
    const Permutation& p, const std::function<bool(int)>& visible = [](int) { return true; }) {
  const HyperCube& cube = *p.cube();
  const std::vector<int>& chain = p.dimensions();
  const std::vector<int>& grouping = p.grouping_dimensions();
  const int n = static_cast<int>(chain.size());
  std::vector<int> shown;
  for (int r = 0; r < static_cast<int>(cube.rows()); ++r)
    if (visible(r)) shown.push_back(r);

  // The key level: one group per distinct grouping tuple, ascending by chain.
  std::map<Tuple, std::vector<int>> keys;
  for (int r : shown) keys[codes_of(cube, grouping, grouping.size(), r)].push_back(r);
  const Dimension& key = p.key_level();
  ASSERT_EQ(key.group_count(), static_cast<int>(keys.size()));
  Tuple previous;
  for (int k = 0; k < key.group_count(); ++k) {
    std::vector<int> records = key_records(p, k);
    ASSERT_FALSE(records.empty());
    const Tuple t = codes_of(cube, grouping, grouping.size(), records[0]);
    EXPECT_EQ(key.entry(k).first, records[0]) << "the representative is the run's first record";
    std::sort(records.begin(), records.end());
    EXPECT_EQ(records, keys[t]) << "key group " << k;
    const Tuple c = codes_of(cube, chain, chain.size(), records[0]);
    if (k > 0) {
      EXPECT_LE(previous, c) << "key groups ascend by the chain";
    }
    previous = c;
  }

  for (int l = -1; l < n; ++l) {
    std::map<Tuple, std::vector<int>> groups;
    for (int r : shown)
      groups[codes_of(cube, chain, static_cast<std::size_t>(l + 1), r)].push_back(r);
    const Dimension& level = p.levels()[static_cast<std::size_t>(l + 1)];
    const int count = l < 0 ? (shown.empty() && level.group_count() == 1 ? 0 : level.group_count())
                            : p.group_counts()[static_cast<std::size_t>(l)];
    ASSERT_EQ(count, static_cast<int>(groups.size())) << "level " << l;
    if (l >= 0) {
      ASSERT_EQ(level.group_count(), count);
      EXPECT_EQ(level.level, chain[static_cast<std::size_t>(l)]);
    }
    auto expected = groups.begin();
    for (int g = 0; g < count; ++g, ++expected) {
      std::vector<int> by_keys;
      const int kfirst = level.holds_records() ? g : level.entry(g).first;
      const int kend = level.holds_records() ? g + 1 : level.entry(g + 1).first;
      for (int k = kfirst; k < kend; ++k)
        for (int r : key_records(p, k)) by_keys.push_back(r);
      std::vector<int> by_links;
      linked_records(p, l, g, by_links);
      std::sort(by_keys.begin(), by_keys.end());
      std::sort(by_links.begin(), by_links.end());
      EXPECT_EQ(by_keys, expected->second) << "level " << l << " group " << g;
      EXPECT_EQ(by_links, expected->second) << "level " << l << " group " << g;

      simple_vector<int> coordinates(static_cast<std::size_t>(l + 1));
      DPoint point(&p, coordinates, g);
      point.group_coordinates(coordinates.slice(), false);
      EXPECT_EQ(Tuple(coordinates.begin(), coordinates.end()), expected->first);
      EXPECT_EQ(p.find_group(coordinates), g);
    }
  }
}

// A random cube with a fact set that uses every kind of fact over its one
// fact column: basic facts, count facts of the four count levels and
// modified facts reading each count level.
struct FactCube {
  PTDirectSmartPtr<HyperCube> cube;
  PTDirectSmartPtr<FactsRegistry> registry{new FactsRegistry(cube.get())};
  PTDirectSmartPtr<FactSet> set{new FactSet(registry)};
  std::vector<FactDescriptor*> facts;
  FactDescriptor* sum = nullptr;
  FactDescriptor* counts[4] = {};

  explicit FactCube(PTDirectSmartPtr<HyperCube> records) : cube(std::move(records)) {
    // The last value is left out: records of one key have no fixed order.
    for (std::uint8_t a : {kAggSum, kAggMin, kAggMax})
      facts.push_back(registry->add_basic_fact(0, a));
    sum = facts[0];
    const std::uint8_t levels[] = {kCountLeaves, kCountChildren, kCountKeyGroups, kCountRecords};
    for (int c = 0; c < 4; ++c) {
      counts[c] = registry->add_modified_fact(0, kModCount, levels[c]);
      facts.push_back(counts[c]);
      for (std::uint8_t code : {kModSum, kModMin, kModAvg, kModStdDev})
        facts.push_back(registry->add_modified_fact(static_cast<unsigned>(sum->number()), code,
                                                    levels[c] | (code & 1)));
    }
    for (FactDescriptor* f : facts) set->use_fact(static_cast<unsigned>(f->number()), true);
  }
  PTDirectSmartPtr<Permutation> build(const std::vector<int>& chain,
                                      const std::vector<int>& grouping) {
    return new Permutation(set, to_simple(chain), to_simple(grouping), 127);
  }

  // Every group of every level of `p`, record level included: the counts
  // of the four count levels and the sum against the visible records with
  // the group's coordinates; with `fresh` (the same chain built from the
  // records), every fact at every chain level against the fresh build.
  void check(
      Permutation& p, Permutation* fresh,
      const std::function<bool(int)>& visible = [](int) { return true; }) {
    const std::vector<int>& chain = p.dimensions();
    const std::vector<int>& grouping = p.grouping_dimensions();
    const int n = static_cast<int>(chain.size());
    const int record_level = static_cast<int>(p.levels().size()) - 2;
    const int key_level = record_level - 1;
    for (int l = -1; l <= record_level; ++l) {
      for (int g = 0; g < p.levels()[static_cast<std::size_t>(l + 1)].group_count(); ++g) {
        const int rep = p.representative_record(l, g);
        const std::vector<int>& dims = l < n ? chain : grouping;
        const std::size_t size = l < n ? static_cast<std::size_t>(l + 1) : dims.size();
        std::vector<int> records{rep};
        if (l < record_level) {
          records.clear();
          for (int r = 0; r < static_cast<int>(cube->rows()); ++r)
            if (visible(r) && codes_of(*cube, dims, size, r) == codes_of(*cube, dims, size, rep))
              records.push_back(r);
        }
        auto distinct = [&](const std::vector<int>& by, std::size_t k) {
          std::set<std::vector<int>> tuples;
          for (int r : records) tuples.insert(codes_of(*cube, by, k, r));
          return static_cast<double>(tuples.size());
        };
        double total = 0;
        for (int r : records) total += cube->facts(0)[r];
        const double want[] = {l < n - 1 ? distinct(chain, chain.size()) : 1,
                               l < n - 1 ? distinct(chain, static_cast<std::size_t>(l + 2)) : 1,
                               l < key_level ? distinct(grouping, grouping.size()) : 1,
                               l < record_level ? static_cast<double>(records.size()) : 1};
        const DPoint point(Group{&p, l, g});
        for (int c = 0; c < 4; ++c)
          ASSERT_EQ(counts[c]->value(point), want[c])
              << "count level " << c * 4 << ", level " << l << " group " << g;
        ASSERT_EQ(sum->value(point), total) << "level " << l << " group " << g;
        if (!fresh || l >= n) continue;
        const DPoint same(Group{fresh, l, g});
        for (FactDescriptor* f : facts)
          ASSERT_DOUBLE_EQ(f->value(point), f->value(same))
              << "fact " << f->number() << ", level " << l << " group " << g;
      }
    }
  }
};

}  // namespace permutation_test
