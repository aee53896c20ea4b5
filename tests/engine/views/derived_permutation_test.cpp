// Permutations derived from a parent or from a data point, checked against a
// group-by of the records (what a fresh build of the new chain gives), both
// their levels and the fact values read from them.
#include <gtest/gtest.h>

#include <vector>

#include "engine/views/dpoint.h"
#include "engine/grouping/hyper_cube.h"
#include "engine/views/permutation.h"
#include "permutation_fixture.h"

namespace {

using namespace KVOLAP;
using permutation_test::check_permutation;
using permutation_test::codes_of;
using permutation_test::FactCube;
using permutation_test::random_cube;
using permutation_test::to_simple;

// Goes through the constructor that takes a parent permutation, so the result can reuse the
// parent's work. The raw pointer becomes an owning smart pointer on return.
PTDirectSmartPtr<Permutation> derive(const Permutation& parent, const std::vector<int>& chain) {
  return new Permutation(parent, to_simple(chain), 127);
}

// Derives each chain from one parent, derives the parent's chain back from the result, and checks
// the parent last, since a derived permutation may share its levels and must not have altered
// them.
TEST(DerivedPermutation, EveryChainChangeGroupsAsAFreshBuild) {
  const std::vector<int> parent_chain{0, 1, 2, 3};
  const std::vector<std::vector<int>> chains{
      {0, 1, 2, 3},  // the same chain
      {0, 1},        // a prefix
      {0, 1, 3, 2},  // adjacent swap at the end
      {0, 2, 1, 3},  // adjacent swap in the middle, common suffix
      {1, 2, 3, 0},  // rotation left
      {3, 0, 1, 2},  // rotation right (negative)
      {2, 1, 0, 3},  // reversed block before a common suffix
      {0, 3, 1},     // shorter, other dimensions
      {3, 2, 1, 0}, {2}, {},
  };
  // The cardinalities allow 3 * 4 * 2 * 5 = 120 different keys. With 40 records many keys have no
  // record, while 700 records must repeat keys, so some key groups hold several records.
  for (unsigned seed = 1; seed <= 3; ++seed) {
    auto cube = random_cube(seed == 1 ? 40 : 700, {3, 4, 2, 5}, seed);
    // The grouping fixes which dimensions make up a key, the chain how the keys are ordered. Using
    // both directions keeps the result from depending on the two orders agreeing.
    for (const std::vector<int>& grouping :
         {std::vector<int>{0, 1, 2, 3}, std::vector<int>{3, 2, 1, 0}}) {
      PTDirectSmartPtr<Permutation> parent(new Permutation(permutation_test::facts_of(cube.get()),
                                                           to_simple(parent_chain),
                                                           to_simple(grouping), 127));
      for (const std::vector<int>& chain : chains) {
        auto derived = derive(*parent, chain);
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", chain of " << chain.size());
        check_permutation(*derived);
        auto again = derive(*derived, parent_chain);
        check_permutation(*again);
        check_permutation(*parent);
      }
    }
  }
}

// Starts from a chain of one dimension, so the levels below it must be built from the key groups,
// which still carry the dimensions the parent chain leaves out.
TEST(DerivedPermutation, ExtendsAndShortensAParentChain) {
  auto cube = random_cube(500, {5, 3, 4, 2}, 9);
  PTDirectSmartPtr<Permutation> parent(new Permutation(
      permutation_test::facts_of(cube.get()), to_simple({2}), to_simple({0, 1, 2, 3}), 127));
  for (const std::vector<int>& chain :
       {std::vector<int>{2, 0}, std::vector<int>{2, 3, 1, 0}, std::vector<int>{2, 1, 3}}) {
    auto derived = derive(*parent, chain);
    check_permutation(*derived);
    // The temporary smart pointer lives until the end of the full expression, so the permutation
    // outlasts the check that reads it.
    check_permutation(*derive(*derived, {2}));
  }
}

TEST(DerivedPermutation, SharesWhatTheChainsHaveInCommon) {
  auto cube = random_cube(300, {3, 4, 5}, 2);
  PTDirectSmartPtr<Permutation> parent(new Permutation(
      permutation_test::facts_of(cube.get()), to_simple({0, 1, 2}), to_simple({0, 1, 2}), 127));

  auto same = derive(*parent, {0, 1, 2});
  // Compares the group pointers, not their contents: an equal chain must reuse the very same
  // objects on each level, from the root down to the records.
  for (std::size_t i = 0; i < parent->levels().size(); ++i)
    EXPECT_EQ(same->levels()[i].groups, parent->levels()[i].groups);
  EXPECT_EQ(same->group_counts(), parent->group_counts());
  // Zero times show that deriving an equal chain neither sorted nor built a level.
  EXPECT_EQ(same->sort_time(), 0);
  EXPECT_EQ(same->level_time(), 0);

  // Index 0 of levels() is the root, so levels()[1] belongs to dimension 0 and levels()[2] to
  // dimension 1. In the prefix, dimension 1 is the last of the chain and leads straight to the key
  // groups; in the parent, dimension 2 follows it. That is why its groups cannot be shared, while
  // those of dimension 0 can.
  auto prefix = derive(*parent, {0, 1});
  EXPECT_EQ(prefix->key_level().groups, parent->key_level().groups);
  EXPECT_EQ(prefix->levels()[1].groups, parent->levels()[1].groups) << "level 0 is shared";
  EXPECT_NE(prefix->levels()[1].facts, parent->levels()[1].facts) << "with its own fact caches";
  EXPECT_NE(prefix->levels()[2].groups, parent->levels()[2].groups) << "level 1 is rebuilt";
  check_permutation(*parent);
}

TEST(DerivedPermutation, ExtendingAChainThatSeparatedEveryKeyKeepsTheKeyLevel) {
  // Dimension 2 is a function of dimensions 0 and 1, so (0, 1) separates every key.
  auto cube = random_cube(300, {4, 5, 20}, 4);
  // Each pair of codes gets its own value: (2, 3) gives 2 * 5 + 3 = 13, and the largest, (3, 4),
  // gives 19, which still fits the cardinality of 20. The codes must be rewritten before the
  // permutation is built, because it groups by them.
  for (int r = 0; r < 300; ++r) cube->codes(2)[r] = cube->codes(0)[r] * 5 + cube->codes(1)[r];
  PTDirectSmartPtr<Permutation> parent(new Permutation(
      permutation_test::facts_of(cube.get()), to_simple({0, 1}), to_simple({0, 1, 2}), 127));
  // The root, two chain levels and the records; the key level is reached through key_level()
  // instead.
  ASSERT_EQ(parent->levels().size(), 4u);
  auto derived = derive(*parent, {0, 1, 2});
  // Keys already told apart by (0, 1) keep their order when dimension 2 is added, so the key level
  // can be reused as it is and the new last level has one group per key.
  EXPECT_EQ(derived->key_level().groups, parent->key_level().groups);
  EXPECT_EQ(derived->group_counts()[2], derived->key_count());
  EXPECT_EQ(derived->group_counts()[1], derived->key_count());
  check_permutation(*derived);
  check_permutation(*parent);
}

TEST(DerivedPermutation, SubPermutationAtAPointGroupsTheKeyGroupsBeneathIt) {
  auto cube = random_cube(600, {3, 4, 5}, 6);
  PTDirectSmartPtr<Permutation> q(new Permutation(permutation_test::facts_of(cube.get()),
                                                  to_simple({0, 1}), to_simple({0, 1, 2}), 127));
  const std::vector<int> chain{2, 1};

  // A point without coordinates is the root, so the permutation built from it must cover every key
  // group of q.
  const DPoint root = q->point(simple_vector<int>{}, false);
  PTDirectSmartPtr<Permutation> all(new Permutation(root, to_simple(chain), 127));
  EXPECT_EQ(all->key_count(), q->key_count());
  check_permutation(*all);

  // group_counts() leaves out the root, so its index 1 is the level that levels() holds at index
  // 2.
  for (int g = 0; g < q->group_counts()[1]; ++g) {
    // The length of the vector sets the level of the point: two coordinates mean chain level 1.
    // Its contents do not matter yet, as group_coordinates() fills in the codes of group g by
    // chain level.
    simple_vector<int> coordinates(2);
    DPoint point(q.get(), coordinates, g);
    point.group_coordinates(coordinates.slice(), false);
    PTDirectSmartPtr<Permutation> sub(new Permutation(point, to_simple(chain), 127));
    // An entry holds the first key group beneath it, so the distance to the next entry is the
    // number of keys: first values of 7 and 10 would mean three keys. Reading entry(g + 1) for the
    // last group relies on a closing entry.
    EXPECT_EQ(sub->key_count(), q->levels()[2].entry(g + 1).first - q->levels()[2].entry(g).first);
    const std::vector<int> want(coordinates.begin(), coordinates.end());
    check_permutation(*sub, [&](int r) { return codes_of(*cube, {0, 1}, 2, r) == want; });
  }
}

TEST(DerivedPermutation, FactsOfEveryKindReadAsInAFreshBuild) {
  const std::vector<int> parent_chain{0, 1, 2};
  // These chains cover the same order, a prefix, swaps, a rotation, a reversal, and dimension 3,
  // which is in the grouping but not in the parent's chain. None may be empty, because the trace
  // message reads chain[0].
  const std::vector<std::vector<int>> chains{
      {0, 1, 2}, {0, 1}, {0, 2, 1}, {1, 2, 0}, {2, 1, 0}, {3, 0}, {1}, {0, 1, 2, 3},
  };
  for (unsigned seed = 1; seed <= 2; ++seed) {
    FactCube c(random_cube(seed == 1 ? 60 : 500, {3, 4, 2, 3}, seed));
    auto parent = c.build(parent_chain, {0, 1, 2, 3});
    for (const std::vector<int>& chain : chains) {
      SCOPED_TRACE(testing::Message()
                   << "seed " << seed << ", chain of " << chain.size() << " starting " << chain[0]);
      auto derived = derive(*parent, chain);
      auto fresh = c.build(chain, {0, 1, 2, 3});
      c.check(*derived, fresh.get());
      // Deriving back to the parent's chain must give the parent's own values again, so the parent
      // serves as the reference here.
      c.check(*derive(*derived, parent_chain), parent.get());
    }
  }
}

TEST(DerivedPermutation, FactsOfASubPermutationCountOnlyTheRecordsBeneathThePoint) {
  FactCube c(random_cube(400, {3, 4, 5, 2}, 3));
  auto q = c.build({0, 1}, {0, 1, 2, 3});
  const std::vector<int> chain{2, 1};
  c.check(*PTDirectSmartPtr<Permutation>(
              new Permutation(q->point(simple_vector<int>{}, false), to_simple(chain), 127)),
          nullptr);
  // Visits the points of both chain levels; levels() is read at l + 1 because index 0 is the root.
  // A point on level l has l + 1 coordinates, and only records that agree on that many leading
  // chain dimensions count towards its facts.
  for (int l = 0; l < 2; ++l) {
    for (int g = 0; g < q->levels()[static_cast<std::size_t>(l + 1)].group_count(); ++g) {
      simple_vector<int> coordinates(static_cast<std::size_t>(l + 1));
      DPoint point(q.get(), coordinates, g);
      point.group_coordinates(coordinates.slice(), false);
      const std::vector<int> want(coordinates.begin(), coordinates.end());
      PTDirectSmartPtr<Permutation> sub(new Permutation(point, to_simple(chain), 127));
      SCOPED_TRACE(testing::Message() << "level " << l << " group " << g);
      c.check(*sub, nullptr, [&](int r) {
        return codes_of(*c.cube, {0, 1}, static_cast<std::size_t>(l + 1), r) == want;
      });
    }
  }
}

TEST(DerivedPermutation, FactsOfFilteredPermutationsReadAsInAFreshBuild) {
  FactCube c(random_cube(500, {3, 4, 2, 3}, 5));
  // A set bit hides its value. On dimension 3, with codes 0 to 2, hiding 0 and 2 leaves just the
  // records coded 1, which is the test that visible() makes when both filters apply.
  pvarn::bitarray hide_one(4), hide_two(3);
  hide_one.set(1);
  hide_two.set(0);
  hide_two.set(2);
  auto visible = [&](int r, bool both) {
    return c.cube->codes(1)[r] != 1 && (!both || c.cube->codes(3)[r] == 1);
  };
  auto parent = c.build({0, 1, 2}, {0, 1, 2, 3});
  parent->set_filter(1, hide_one);
  c.check(*parent, nullptr, [&](int r) { return visible(r, false); });
  // The second chain lacks dimension 1, yet the filter on that dimension must still hide records
  // there.
  for (const std::vector<int>& chain : {std::vector<int>{2, 0, 1}, std::vector<int>{0, 3}}) {
    auto derived = derive(*parent, chain);
    auto fresh = c.build(chain, {0, 1, 2, 3});
    // The derived permutation takes the filter over from its parent; the fresh one starts without
    // filters and needs it set by hand before the two can be compared.
    fresh->set_filter(1, hide_one);
    c.check(*derived, fresh.get(), [&](int r) { return visible(r, false); });
    derived->set_filter(3, hide_two);
    fresh->set_filter(3, hide_two);
    c.check(*derived, fresh.get(), [&](int r) { return visible(r, true); });
    // An empty bit array lifts the filter on dimension 1, so the groups it hid return while the
    // filter on dimension 3 stays in force.
    derived->set_filter(1, pvarn::bitarray());
    fresh->set_filter(1, pvarn::bitarray());
    c.check(*derived, fresh.get(), [&](int r) { return c.cube->codes(3)[r] == 1; });
  }
}

// A derived permutation copies its records into the new key order only when
// something reads the record entries; until then its statistics read the
// runs where a parent's record level holds them, and a permutation derived
// from it before that reads them there too. Whichever reader comes first,
// every value and every level reads as in a fresh build.
TEST(DerivedPermutation, RecordsCopiedLateReadAsInAFreshBuild) {
  enum Reader { kFactsFirst, kParentFactsFirst, kRecordsFirst, kFilter, kPointPermutation };
  const std::vector<int> grouping{0, 1, 2, 3};
  const std::vector<std::vector<int>> chains{{2, 0, 1}, {1, 3, 0}, {3, 2, 1, 0}};
  for (Reader reader :
       {kFactsFirst, kParentFactsFirst, kRecordsFirst, kFilter, kPointPermutation}) {
    SCOPED_TRACE(testing::Message() << "reader " << reader);
    FactCube c(random_cube(500, {3, 4, 2, 3}, 11));
    // Each derived from the one before, none read yet.
    std::vector<PTDirectSmartPtr<Permutation>> line{c.build({0, 1, 2}, grouping)};
    // Builds a line of four, where line[3] derives from line[2] and so on back to the fresh build
    // in line[0]. Nothing may read them before the switch, or the chosen reader would no longer be
    // the first.
    for (const std::vector<int>& chain : chains) line.push_back(derive(*line.back(), chain));
    Permutation& last = *line.back();
    auto fresh = c.build(chains.back(), grouping);
    switch (reader) {
      case kFactsFirst:
        c.check(last, fresh.get());
        break;
      // line[2] is the direct parent of the last permutation, so its facts are read before those
      // of the one derived from it.
      case kParentFactsFirst:
        c.check(*line[2], nullptr);
        c.check(last, fresh.get());
        break;
      case kRecordsFirst:
        check_permutation(last);
        c.check(last, fresh.get());
        break;
      case kFilter: {
        pvarn::bitarray hide(3);
        hide.set(1);
        last.set_filter(0, hide);
        fresh->set_filter(0, hide);
        const auto shown = [&](int r) { return c.cube->codes(0)[r] != 1; };
        c.check(last, fresh.get(), shown);
        check_permutation(last, shown);
        // Goes on to the next reader and skips the closing loop, which expects all records to be
        // visible; the last permutation now hides those with code 1 in dimension 0.
        continue;
      }
      case kPointPermutation:
        // The last chain starts with dimension 3, so each group on level 0 stands for one code of
        // that dimension, read here from a representative record.
        for (int g = 0; g < last.group_counts()[0]; ++g) {
          const DPoint point(Group{&last, 0, g});
          const int code = c.cube->codes(3)[last.representative_record(0, g)];
          PTDirectSmartPtr<Permutation> sub(new Permutation(point, to_simple({1, 0}), 127));
          const auto beneath = [&](int r) { return c.cube->codes(3)[r] == code; };
          SCOPED_TRACE(testing::Message() << "group " << g);
          c.check(*sub, nullptr, beneath);
          check_permutation(*sub, beneath);
        }
        break;
    }
    // Whichever reader came first, the levels of the whole line must still be right, including
    // those of the permutations that were never read directly.
    for (const PTDirectSmartPtr<Permutation>& p : line) check_permutation(*p);
  }
}

}  // namespace
