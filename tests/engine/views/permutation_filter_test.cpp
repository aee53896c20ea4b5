/*
 * Checks filters on a permutation against a plain scan of the records. A filter has one bit per
 * value of a dimension, and a set bit hides the records with that value; a record is visible when
 * no dimension hides it. Each change goes to the permutation and to the test's own copy, and then
 * levels, counts and value states are compared. Other tests cover shared levels, filters that hide
 * everything, and refused arguments.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/grouping/hyper_cube.h"
#include "engine/views/permutation.h"
#include "../engine_test_util.h"
#include "permutation_fixture.h"
#include "support/olap_exception.h"

namespace {

using namespace KVOLAP;
using permutation_test::check_permutation;
using permutation_test::random_cube;
using permutation_test::to_simple;

using engine_test::code_of;

// The filters as the test set them, to say which records are visible.
struct Filters {
  const HyperCube* cube;
  std::vector<pvarn::bitarray> bits;
  // A dimension beyond the end of the list counts as unfiltered. A filter not set yet is an empty
  // bit array, for which test() is expected to answer false.
  bool visible(int r) const {
    for (std::size_t d = 0; d < bits.size(); ++d)
      if (bits[d].test(static_cast<std::size_t>(cube->codes(static_cast<unsigned>(d))[r])))
        return false;
    return true;
  }
};

// Mode 0 hides nothing, which clears the filter, and mode 4 hides every value. The other three
// modes hide each value with a chance of about one in three, so a long run of steps also meets
// both extremes.
pvarn::bitarray random_filter(int cardinality, std::mt19937& rng) {
  pvarn::bitarray f(static_cast<std::size_t>(cardinality));
  const unsigned mode = rng() % 5;
  for (int v = 0; v < cardinality; ++v)
    if (mode == 4 || (mode > 0 && rng() % 3 == 0)) f.set(static_cast<std::size_t>(v));
  return f;
}

TEST(PermutationFilter, HiddenAndShownGroupsFollowTheFilters) {
  const std::vector<int> cards{4, 3, 5};
  for (unsigned seed = 1; seed <= 3; ++seed) {
    auto cube = random_cube(300, cards, seed);
    PTDirectSmartPtr<Permutation> p(new Permutation(permutation_test::facts_of(cube.get()),
                                                    to_simple({2, 0}), to_simple({0, 1, 2}), 127));
    Filters filters{cube.get(), std::vector<pvarn::bitarray>(cards.size())};
    std::mt19937 rng(seed);
    for (int step = 0; step < 25; ++step) {
      // Dimension 1 is in the grouping but not in the chain {2, 0}, so some steps filter on a
      // dimension that has no level of its own.
      const int d = static_cast<int>(rng() % cards.size());
      const pvarn::bitarray f = random_filter(cards[static_cast<std::size_t>(d)], rng);
      // Must be read before the change: the two numbers returned by set_filter() are checked as
      // the difference between the visible key groups before and after it.
      const int before = p->key_level().group_count();
      const auto [removed, restored] = p->set_filter(d, f);
      filters.bits[static_cast<std::size_t>(d)] = f;
      SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
      EXPECT_EQ(p->key_level().group_count(), before - removed + restored);
      // The entries cover hidden key groups too and end with one closing entry, so key_count()
      // stays the same whatever is filtered, unlike group_count().
      EXPECT_EQ(p->key_count(), static_cast<int>(p->key_level().groups->entries.size()) - 1);
      check_permutation(*p, [&](int r) { return filters.visible(r); });
      EXPECT_EQ(p->is_filtered(static_cast<unsigned>(d)), f.any());

      for (unsigned dim = 0; dim < cards.size(); ++dim) {
        std::vector<bool> seen(static_cast<std::size_t>(cards[dim]));
        for (int r = 0; r < 300; ++r)
          if (filters.visible(r)) seen[static_cast<std::size_t>(cube->codes(dim)[r])] = true;
        // Every value is in exactly one state: hidden by its own dimension's filter, present in a
        // visible record, or absent because no visible record has it, for instance when filters on
        // other dimensions hide them all.
        const pvarn::bitarray present = p->present_values(dim, Permutation::kPresent);
        const pvarn::bitarray filtered = p->present_values(dim, Permutation::kFiltered);
        const pvarn::bitarray absent = p->present_values(dim, Permutation::kAbsent);
        for (int v = 0; v < cards[dim]; ++v) {
          const auto i = static_cast<std::size_t>(v);
          EXPECT_EQ(present.test(i) + filtered.test(i) + absent.test(i), 1)
              << "one state per value";
          // Without filters the answer is not taken from the records, so a value that no record
          // uses may still be reported as present.
          if (p->has_filters()) {
            EXPECT_EQ(present.test(i), seen[i]) << "dimension " << dim << " value " << v;
          }
          EXPECT_EQ(filtered.test(i), filters.bits[dim].test(i));
        }
        // The argument is a mask of states: 7 asks for all three and returns every value, 0 asks
        // for none and returns an empty set.
        EXPECT_EQ(p->present_values(dim, 7).count(), static_cast<std::size_t>(cards[dim]));
        EXPECT_EQ(p->present_values(dim, 0).count(), 0u);
      }
    }
  }
}

// A dimension outside the grouping: a key group holds records of several of
// its values, so every visible record counts, never the group's first alone.
TEST(PermutationFilter, ValuesOfADimensionOutsideTheGroupingFollowTheVisibleRecords) {
  // Dimensions 0 and 2 give at most 4 * 3 = 12 keys for 200 records, so at least one key group
  // holds 17 or more records, whose codes in dimension 1 can differ.
  const std::vector<int> cards{4, 6, 3};
  for (unsigned seed = 1; seed <= 3; ++seed) {
    auto cube = random_cube(200, cards, seed);
    PTDirectSmartPtr<Permutation> p(new Permutation(permutation_test::facts_of(cube.get()),
                                                    to_simple({2, 0}), to_simple({0, 2}), 127));
    Filters filters{cube.get(), std::vector<pvarn::bitarray>(cards.size())};
    std::mt19937 rng(seed);
    for (int step = 0; step < 10; ++step) {
      // Filters go on the two grouped dimensions alone; dimension 1 is just observed.
      const int d = rng() % 2 ? 0 : 2;
      const pvarn::bitarray f = random_filter(cards[static_cast<std::size_t>(d)], rng);
      p->set_filter(d, f);
      filters.bits[static_cast<std::size_t>(d)] = f;
      std::vector<bool> seen(static_cast<std::size_t>(cards[1]));
      for (int r = 0; r < 200; ++r)
        if (filters.visible(r)) seen[static_cast<std::size_t>(cube->codes(1)[r])] = true;
      const pvarn::bitarray present = p->present_values(1, Permutation::kPresent);
      // While no filter is set, each value counts as present, whether or not a record has it.
      for (int v = 0; v < cards[1]; ++v)
        EXPECT_EQ(present.test(static_cast<std::size_t>(v)), seen[static_cast<std::size_t>(v)] || !p->has_filters())
            << "seed " << seed << " step " << step << " value " << v;
    }
  }
}

TEST(PermutationFilter, AFilterChangeNeverChangesAPermutationThatSharesLevels) {
  auto cube = random_cube(400, {4, 3, 5}, 5);
  PTDirectSmartPtr<Permutation> parent(new Permutation(
      permutation_test::facts_of(cube.get()), to_simple({0, 1}), to_simple({0, 1, 2}), 127));
  // Both are derived before any filter is set, so they share levels with the parent. Filtering
  // them must give them levels of their own.
  PTDirectSmartPtr<Permutation> prefix(new Permutation(*parent, to_simple({0}), 127));
  PTDirectSmartPtr<Permutation> same(new Permutation(*parent, to_simple({0, 1}), 127));
  pvarn::bitarray f(3);
  f.set(1);
  Filters filters{cube.get(), {pvarn::bitarray(), f}};
  // The chain {0} has no level for dimension 1, but the key groups carry its code, so some of them
  // are hidden all the same.
  EXPECT_GT(prefix->set_filter(1, f).first, 0);
  same->set_filter(1, f);
  check_permutation(*parent);
  check_permutation(*prefix, [&](int r) { return filters.visible(r); });
  check_permutation(*same, [&](int r) { return filters.visible(r); });

  // A filtered parent hands its filters and hidden groups to a derived one.
  parent->set_filter(1, f);
  PTDirectSmartPtr<Permutation> derived(new Permutation(*parent, to_simple({2, 1, 0}), 127));
  check_permutation(*derived, [&](int r) { return filters.visible(r); });
  EXPECT_TRUE(derived->is_filtered(1));
  // Clearing hides nothing further, so the first number is 0. The derived permutation must then
  // show every record again, which needs the hidden key groups it took over, while its parent
  // stays filtered.
  EXPECT_EQ(derived->set_filter(1, pvarn::bitarray()).first, 0);
  check_permutation(*derived);
  check_permutation(*parent, [&](int r) { return filters.visible(r); });
}

TEST(PermutationFilter, FilteringEverythingLeavesEmptyLevels) {
  auto cube = random_cube(50, {3, 2}, 2);
  PTDirectSmartPtr<Permutation> p(new Permutation(permutation_test::facts_of(cube.get()),
                                                  to_simple({1, 0}), to_simple({0, 1}), 127));
  // Every record has one of the three codes, so the number of key groups removed equals
  // key_count(), which still includes the hidden ones.
  EXPECT_EQ(p->set_filter(0, pvarn::bitarray(3, true)).first, p->key_count());
  EXPECT_EQ(p->key_level().group_count(), 0);
  EXPECT_EQ(p->group_counts(), (std::vector<int>{0, 0}));
  check_permutation(*p, [](int) { return false; });
  // No group is left to find, so the result is the complement of the last code looked up: ~2 = -3.
  EXPECT_EQ(p->find_group(simple_vector<int>{1, 2}), -3);
  EXPECT_EQ(p->present_values(1, Permutation::kAbsent).count(), 2u);
  // A filter of the right size with no bit set works like an empty one: it brings back all key
  // groups and no longer counts as a filter.
  EXPECT_EQ(p->set_filter(0, pvarn::bitarray(3)).second, p->key_count())
      << "all clear releases everything";
  EXPECT_FALSE(p->is_filtered(0));
  EXPECT_FALSE(p->has_filters());
  check_permutation(*p);
  // Clearing a filter that is already clear changes nothing, so both counts are 0.
  EXPECT_EQ(p->set_filter(0, pvarn::bitarray(3)), std::make_pair(0, 0));
}

// Hides both values of dimension 1, also under a chain without that dimension, and expects the
// facts to read as totals over no records, in the permutation itself and in those derived from it.
TEST(PermutationFilter, FilteringEverythingLeavesAGrandTotalWithoutRecords) {
  permutation_test::FactCube c(random_cube(60, {3, 2, 4}, 4));
  auto none = [](int) { return false; };
  for (const std::vector<int>& chain :
       {std::vector<int>{0}, std::vector<int>{1, 0}, std::vector<int>{0, 1, 2}}) {
    SCOPED_TRACE(testing::Message() << "chain of " << chain.size());
    auto p = c.build(chain, {0, 1, 2});
    p->set_filter(1, pvarn::bitarray(2, true));
    // The chain levels become empty, but the last level still counts all 60 records. These cannot
    // be key groups, as the dimensions allow just 3 * 2 * 4 = 24 keys.
    for (std::size_t l = 1; l < p->levels().size(); ++l)
      EXPECT_EQ(p->levels()[l].group_count(), l + 1 < p->levels().size() ? 0 : 60);
    c.check(*p, nullptr, none);
    PTDirectSmartPtr<Permutation> derived(new Permutation(*p, to_simple({2, 1}), 127));
    c.check(*derived, nullptr, none);
    // The root can still be addressed when no group is visible, and a permutation built from it
    // must be just as empty.
    PTDirectSmartPtr<Permutation> sub(
        new Permutation(p->point(simple_vector<int>{}, false), to_simple({2}), 127));
    c.check(*sub, nullptr, none);
  }
}

TEST(PermutationFilter, BadFiltersAndDimensionsAreRefused) {
  auto cube = random_cube(20, {3, 2}, 2);
  PTDirectSmartPtr<Permutation> p(new Permutation(permutation_test::facts_of(cube.get()),
                                                  to_simple({0}), to_simple({0, 1}), 127));
  // Dimension 0 has three values, so a filter of four or two bits is refused; only an empty one
  // may differ in size, as it clears the filter.
  EXPECT_EQ(code_of([&] { p->set_filter(0, pvarn::bitarray(4)); }), 0x10007);
  EXPECT_EQ(code_of([&] { p->set_filter(0, pvarn::bitarray(2)); }), 0x10007);
  // Dimensions 0 and 1 exist, so 2 is the first number out of range, and it is refused even with
  // an empty filter.
  EXPECT_EQ(code_of([&] { p->set_filter(2, pvarn::bitarray()); }), 0x40005);
  EXPECT_EQ(code_of([&] { p->filter(2); }), 0x40005);
  EXPECT_EQ(code_of([&] { p->is_filtered(2); }), 0x40005);
  EXPECT_EQ(code_of([&] { p->present_values(2, 1); }), 0x40005);
  // A refused call must leave no trace: all records are still visible.
  check_permutation(*p);
}

}  // namespace
