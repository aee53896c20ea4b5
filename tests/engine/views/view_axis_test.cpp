/*
 * Checks the order, visibility and bookkeeping of ViewAxis entries, mostly on a five-record,
 * two-level axis whose whole listing fits in one short string. The tests drive an axis through
 * builds, flags, collapse states and sort tables, then compare what entry() yields from 0 up to
 * size(). Positions shift whenever members are hidden, so the tests name members by level and
 * group and look the position up again. A randomised test compares an axis that updates itself
 * with one forced to regenerate, and the closing tests cover the records of AxisSection and the
 * limit on groups per level.
 */
#include "engine/views/view_axis.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/views/axis_section.h"
#include "engine/views/dpoint.h"
#include "engine/grouping/hyper_cube.h"
#include "engine/views/permutation.h"
#include "../engine_test_util.h"
#include "permutation_fixture.h"

namespace {

using namespace KVOLAP;
using engine_test::code_of;
using permutation_test::facts_of;
using permutation_test::random_cube;
using permutation_test::to_simple;

// Records (d0, d1): level 0 has groups a = 0 and b = 1; level 1 has
// a0 = 0, a1 = 1 (under a) and b1 = 2, b2 = 3 (under b).
struct SmallAxis : testing::Test {
  PTDirectSmartPtr<HyperCube> cube = [] {
    // The first and the last record carry the same codes (0, 0), so five records make only four
    // groups on level 1.
    const int codes[][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {0, 0}};
    PTDirectSmartPtr<HyperCube> c(new HyperCube(5, 2, 1));
    for (int r = 0; r < 5; ++r)
      for (unsigned d = 0; d < 2; ++d) c->codes(d)[r] = codes[r][d];
    c->cardinalities = {2, 3};
    return c;
  }();
  // Members are built in declaration order and destroyed in reverse. The permutation reads the
  // cube's facts and the axis is handed a raw pointer to the permutation, so neither may be
  // declared above what it uses.
  PTDirectSmartPtr<Permutation> p{
      new Permutation(facts_of(cube.get()), to_simple({0, 1}), to_simple({0, 1}), 127)};
  ViewAxis axis{p.get(), INT_MAX};
};

// The visible entries as "level:group" words.
std::string listing(const ViewAxis& axis) {
  std::string s;
  for (int i = 0; i < axis.size(); ++i) {
    const auto [l, g] = axis.entry(i);
    s += (s.empty() ? "" : " ") + std::to_string(l) + ":" + std::to_string(g);
  }
  return s;
}

// Returns -1 for an entry that is hidden or does not exist. Look a position up just before using
// it, since an earlier collapse or flag may have moved it.
int position_of(const ViewAxis& axis, int level, int group) {
  for (int i = 0; i < axis.size(); ++i)
    if (axis.entry(i) == std::pair(level, group)) return i;
  return -1;
}

TEST_F(SmallAxis, DetailsComeBeforeTheirTotalsAtEveryLevelLimit) {
  // The limit counts dimensions and is clamped at both ends: 2 and INT_MAX show the same two
  // levels, and -5 acts like 0. The deepest level is one less than the number of dimensions shown,
  // so it is -1 when only the grand total is left.
  const struct {
    int limit;
    const char* entries;
    int deepest;
  } cases[] = {
      {INT_MAX, "1:0 1:1 0:0 1:2 1:3 0:1 -1:0", 1},
      {2, "1:0 1:1 0:0 1:2 1:3 0:1 -1:0", 1},
      {1, "0:0 0:1 -1:0", 0},
      {0, "-1:0", -1},
      {-5, "-1:0", -1},
  };
  for (const auto& c : cases) {
    axis.build(p.get(), c.limit, 0);
    EXPECT_EQ(listing(axis), c.entries) << "limit " << c.limit;
    EXPECT_EQ(axis.deepest_level(), c.deepest);
    EXPECT_EQ(axis.dimensions().size(), static_cast<std::size_t>(c.deepest + 1));
  }
  // The last case left a single entry at position 0, so 1 is the first position past the end.
  EXPECT_EQ(code_of([&] { axis.entry(1); }), 0x4000a);
  EXPECT_EQ(code_of([&] { axis.entry(-1); }), 0x4000a);
}

// A level's own flags act on its members under each parent. Hiding totals on level 1 therefore
// removes 0:0 and 0:1, the totals of those members, while the same flag on level 0 removes only
// -1:0.
TEST_F(SmallAxis, FlagsReverseHideTotalsAndDropTheTrailingGrandTotal) {
  const struct {
    int axis_flags;
    int level;  // level whose own flags are set, -2 none
    int level_flags;
    const char* entries;
  } cases[] = {
      {kAxisReverse, -2, 0, "1:3 1:2 0:1 1:1 1:0 0:0 -1:0"},
      {kAxisHideTotals, -2, 0, "1:0 1:1 1:2 1:3"},
      {kAxisNoGrandTotal, -2, 0, "1:0 1:1 0:0 1:2 1:3 0:1"},
      {0, 1, kAxisReverse, "1:1 1:0 0:0 1:3 1:2 0:1 -1:0"},
      {0, 0, kAxisReverse, "1:2 1:3 0:1 1:0 1:1 0:0 -1:0"},
      {0, 1, kAxisHideTotals, "1:0 1:1 1:2 1:3 -1:0"},
      {0, 0, kAxisHideTotals, "1:0 1:1 0:0 1:2 1:3 0:1"},
      {kAxisReverse | kAxisNoGrandTotal, 1, kAxisHideTotals, "1:3 1:2 1:1 1:0"},
  };
  for (const auto& c : cases) {
    // The final argument 1 drops the level flags of the previous case. Axis flags outlive a build,
    // which is why the loop clears them itself at its end.
    axis.build(p.get(), INT_MAX, 1);
    EXPECT_EQ(axis.set_flags(c.axis_flags, true), 0);
    if (c.level > -2) {
      // The expected return is what set_flags has just put on every level, that is the flags from
      // before this call and not the new ones.
      EXPECT_EQ(axis.set_entry_flags(c.level, c.level_flags, true), c.axis_flags);
    }
    EXPECT_EQ(listing(axis), c.entries) << c.axis_flags << " " << c.level << " " << c.level_flags;
    axis.set_flags(c.axis_flags, false);
  }

  // The hidden grand total is still stored behind the reported size.
  axis.build(p.get(), INT_MAX, 1);
  axis.set_flags(kAxisNoGrandTotal, true);
  EXPECT_EQ(axis.size(), 6);
  EXPECT_EQ(code_of([&] { axis.entry(6); }), 0x4000a);
  // An entry packs its level above the low 24 bits, so shifting right by 24 gives back -1 for the
  // grand total.
  EXPECT_EQ(axis.entries()[6] >> 24, -1);

  // Hidden totals on a one-level axis leave the members alone.
  axis.set_flags(kAxisNoGrandTotal, false);
  axis.build(p.get(), 1, 1);
  axis.set_flags(kAxisHideTotals, true);
  EXPECT_EQ(listing(axis), "0:0 0:1");

  // Flags of a dimension the axis does not hold change nothing.
  EXPECT_FALSE(axis.set_dim_flags_by_number(1, kAxisReverse, true));
  // Totals are still hidden from the step before, so reversing gives 0:1 0:0 with no -1:0 behind
  // it.
  EXPECT_TRUE(axis.set_dim_flags_by_number(0, kAxisReverse, true));
  EXPECT_EQ(listing(axis), "0:1 0:0");
}

TEST_F(SmallAxis, CollapsingAndExpandingRegeneratesInPlace) {
  // The arguments are position, depth of the member on the entry's path, whether to toggle, and
  // the state to set when not toggling. The call returns the state the member had before, so false
  // here means expanded.
  EXPECT_FALSE(axis.collapse(position_of(axis, 1, 0), 0, false, true)) << "a was expanded";
  EXPECT_EQ(listing(axis), "0:0 1:2 1:3 0:1 -1:0");
  EXPECT_TRUE(axis.collapse(0, 0, false, true)) << "already collapsed: nothing changes";
  EXPECT_EQ(listing(axis), "0:0 1:2 1:3 0:1 -1:0");

  // A detail entry reaches its ancestor.
  EXPECT_FALSE(axis.collapse(position_of(axis, 1, 3), 0, true, false));
  // Entry 1:3 lies under b, so depth 0 on it collapses b, and both regions of the axis are now
  // closed.
  EXPECT_EQ(listing(axis), "0:0 0:1 -1:0");
  // With both members collapsed, a's entry is at position 0 and b's at position 1. Expanding b
  // inserts its details after a, so position 0 still names a on the next line.
  EXPECT_TRUE(axis.collapse(1, 0, true, false)) << "toggle expands b";
  EXPECT_TRUE(axis.collapse(0, 0, false, false));
  EXPECT_EQ(listing(axis), "1:0 1:1 0:0 1:2 1:3 0:1 -1:0");

  // Depths outside the entry's path change nothing.
  const int changes = axis.change_counter();
  // Entry 0 is 1:0, whose path has depths 0 and 1 only, so 2 and -1 both miss it.
  EXPECT_FALSE(axis.collapse(0, 2, false, true));
  EXPECT_FALSE(axis.collapse(0, -1, false, true));
  EXPECT_FALSE(axis.collapse(6, 0, false, true)) << "the grand total has no level-0 member";
  EXPECT_EQ(axis.change_counter(), changes);
  EXPECT_EQ(code_of([&] { axis.collapse(7, 0, false, true); }), 0x4000a);

  axis.collapse_level(1, true);
  EXPECT_EQ(listing(axis), "1:0 1:1 0:0 1:2 1:3 0:1 -1:0") << "leaves have nothing to hide";
  axis.collapse_level(0, true);
  EXPECT_EQ(listing(axis), "0:0 0:1 -1:0");
  axis.collapse_level(-1, true);
  EXPECT_EQ(listing(axis), "-1:0");
  // Levels -1 and 0 were both collapsed above, so both are expanded before the full listing is
  // expected again.
  axis.collapse_level(-1, false);
  axis.collapse_level(0, false);
  EXPECT_EQ(listing(axis), "1:0 1:1 0:0 1:2 1:3 0:1 -1:0");
  // Valid levels run from -1, the grand total, to 1, the deepest level of this axis.
  EXPECT_EQ(code_of([&] { axis.collapse_level(2, true); }), 0x40006);
  EXPECT_EQ(code_of([&] { axis.collapse_level(-2, true); }), 0x40006);
}

// Extents are half-open position ranges that include the member's own total: {1} gives 3 to 6,
// which is 1:2, 1:3 and 0:1. No coordinates mean the whole axis, and a member without records or
// without a visible entry gives (-1, -1).
TEST_F(SmallAxis, ExtentCoversAMembersVisibleEntries) {
  const struct {
    std::vector<int> coordinates;
    std::pair<int, int> extent;
  } cases[] = {
      {{}, {0, 7}},     {{0}, {0, 3}},      {{1}, {3, 6}},
      {{1, 2}, {4, 5}}, {{1, 0}, {-1, -1}}, {{2}, {-1, -1}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(axis.extent(to_simple(c.coordinates), false), c.extent) << c.coordinates.size();
  EXPECT_EQ(axis.extent(to_simple({-1, 2}), true), std::pair(0, 7))
      << "read up to the first chain dimension not fixed";
  EXPECT_EQ(axis.extent(to_simple({1, 2}), true), std::pair(4, 5));

  // The axis now reads 1:0 1:1 0:0 0:1 -1:0, so b shrinks to the single position 3.
  axis.collapse(position_of(axis, 0, 1), 0, false, true);
  EXPECT_EQ(axis.extent(to_simple({1}), false), std::pair(3, 4));
  EXPECT_EQ(axis.extent(to_simple({1, 2}), false), std::pair(-1, -1)) << "hidden by b";
  axis.build(p.get(), 1, 0);
  EXPECT_EQ(axis.extent(to_simple({1, 2}), false), std::pair(-1, -1)) << "below the axis";
}

TEST_F(SmallAxis, RebuildKeepsTheStatesOfUnchangedLeadingLevels) {
  axis.collapse(position_of(axis, 0, 0), 0, false, true);
  axis.set_flags(kAxisReverse, true);
  // A last argument of 0 keeps a collapsed, which leaves 0:0 without details. The later build with
  // 1 expands it again, yet the order stays reversed.
  axis.build(p.get(), INT_MAX, 0);
  EXPECT_EQ(listing(axis), "1:3 1:2 0:1 0:0 -1:0") << "state and axis flags kept";
  axis.build(p.get(), INT_MAX, 1);
  EXPECT_EQ(listing(axis), "1:3 1:2 0:1 1:1 1:0 0:0 -1:0") << "states forgotten";

  axis.collapse(position_of(axis, 0, 0), 0, false, true);
  PTDirectSmartPtr<Permutation> swapped(new Permutation(*p, to_simple({1, 0}), 127));
  axis.build(swapped.get(), INT_MAX, 0);
  EXPECT_EQ(axis.dimensions(), (std::vector<int>{1, 0}));
  // Three codes of dimension 1, four pairs below them and the grand total make 8. Had the
  // collapsed state of group 0 carried over to the new first level, its detail would be missing.
  EXPECT_EQ(axis.size(), 1 + 3 + 4) << "a new first dimension starts expanded";
}

TEST_F(SmallAxis, AnEmptyFilterResultShowsNothing) {
  // A set bit hides a code, so this filter hides both codes of dimension 0 and leaves no record.
  p->set_filter(0, pvarn::bitarray(2, true));
  axis.build(p.get(), INT_MAX, 1);
  EXPECT_EQ(axis.size(), 0);
  EXPECT_EQ(axis.deepest_level(), 1);
  EXPECT_EQ(code_of([&] { axis.entry(0); }), 0x4000a);
  EXPECT_EQ(axis.extent(to_simple({}), false), std::pair(-1, -1));
  axis.collapse_level(0, true);
  EXPECT_EQ(axis.size(), 0);
}

TEST_F(SmallAxis, SortingOrdersSiblingsUntilCleared) {
  // Each level has one slot per group, and the numbers restart under each parent: slots 0 and 1 of
  // table[1] belong to a, slots 2 and 3 to b.
  ViewAxis::order_table_t table(2);
  table[0] = {1, 0};        // b before a
  table[1] = {1, 0, 0, 1};  // a1 before a0; b keeps its order
  axis.set_sorting(7, {2}, table);
  EXPECT_EQ(axis.sort_fact(), 7);
  EXPECT_EQ(axis.sort_coordinates(), (std::vector<int>{2}));
  EXPECT_EQ(listing(axis), "1:2 1:3 0:1 1:1 1:0 0:0 -1:0");
  axis.set_entry_flags(0, kAxisReverse, true);
  EXPECT_EQ(listing(axis), "1:1 1:0 0:0 1:2 1:3 0:1 -1:0") << "the sorted order read backwards";

  // With level 0 empty, table[1] is ignored too, so a's details return to 1:0 1:1. b still comes
  // first because level 0 keeps its reverse flag.
  table[0].clear();
  axis.set_sorting(7, {2}, table);
  EXPECT_EQ(listing(axis), "1:2 1:3 0:1 1:0 1:1 0:0 -1:0") << "an empty array ends the table";

  axis.set_sorting(7, {2}, table);
  // Even a build that keeps states drops the sorting: the fact number falls back to -1 and the
  // order arrays are emptied.
  axis.build(p.get(), INT_MAX, 0);
  EXPECT_EQ(axis.sort_fact(), -1);
  EXPECT_TRUE(axis.sort_coordinates().empty());
  EXPECT_EQ(axis.order_table().size(), 3u);
  for (const auto& level : axis.order_table()) EXPECT_TRUE(level.empty());
}

// Ancestor of (l, g) at level a.
int ancestor(const Permutation& p, int l, int g, int a) {
  return DPoint(Group{const_cast<Permutation*>(&p), l, g}).group_at_level(a);
}

TEST(ViewAxis, RandomCollapsesMatchAFreshRegenerationAndExtents) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    auto cube = random_cube(400, {3, 4, 5}, seed);
    PTDirectSmartPtr<Permutation> p(
        new Permutation(facts_of(cube.get()), to_simple({2, 0, 1}), to_simple({0, 1, 2}), 127));
    std::mt19937 rng(seed);
    ViewAxis lazy(p.get(), INT_MAX), fresh(p.get(), INT_MAX);
    // Seeds 1 to 4 give flags 1, 2, 3 and 0, so each mix of reversing and hiding totals runs once.
    const int flags = static_cast<int>(seed % 4);
    lazy.set_flags(flags, true);
    fresh.set_flags(flags, true);
    for (int step = 0; step < 60; ++step) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
      const int position = static_cast<int>(rng() % static_cast<unsigned>(lazy.size()));
      // The depth may lie below the chosen entry. Such a call must change nothing, and both axes
      // must agree on that as well.
      const int depth = static_cast<int>(rng() % 3);
      const bool was_lazy = lazy.collapse(position, depth, true, false);
      const bool was_fresh = fresh.collapse(position, depth, true, false);
      EXPECT_EQ(was_lazy, was_fresh);
      // Forces this axis to rebuild its entries from the stored states, while the other relies on
      // its own updates.
      fresh.invalidate();
      ASSERT_EQ(listing(lazy), listing(fresh));
      ASSERT_EQ(lazy.deepest_level(), fresh.deepest_level());

      // The extent of an entry's member holds exactly the entries beneath it.
      const int probe = static_cast<int>(rng() % static_cast<unsigned>(lazy.size()));
      const auto [l, g] = lazy.entry(probe);
      // The grand total has level -1 and so gets no coordinates, which asks for the extent of the
      // whole axis.
      simple_vector<int> coordinates(static_cast<std::size_t>(l + 1));
      DPoint(Group{p.get(), l, g}).group_coordinates(coordinates.slice(), false);
      const auto [first, end] = lazy.extent(coordinates, false);
      for (int i = 0; i < lazy.size(); ++i) {
        const auto [li, gi] = lazy.entry(i);
        // An entry lies beneath the probe if its ancestor at the probe's level is the probe
        // itself. The probe's own entry counts, and shallower entries do not.
        const bool beneath = li >= l && ancestor(*p, li, gi, l) == g;
        EXPECT_EQ(beneath, i >= first && i < end) << "entry " << i;
      }
    }
  }
}

TEST_F(SmallAxis, SectionsFetchTheValuesOfTheirGroup) {
  const int b2 = position_of(axis, 1, 3);
  AxisSection section(axis, b2, b2 + 1);
  EXPECT_EQ(section.group.level, 1);
  EXPECT_EQ(section.group.group, 3);
  EXPECT_EQ(section.data, nullptr);
  AxisSection::fetch_record(section);
  ASSERT_NE(section.data, nullptr);
  const ovt::STypeRep& type = *axis.record_type();
  ASSERT_EQ(type.field_count(), 2);
  // Reads one field of the raw record as a 32-bit integer at the offset its type gives. The fields
  // hold dimension codes, so member b2 reads as 1 and 2.
  auto field = [&](const AxisSection& s, int i) {
    return *reinterpret_cast<const std::int32_t*>(static_cast<const char*>(s.data) +
                                                  type.field(i).offset);
  };
  EXPECT_EQ(field(section, 0), 1);
  EXPECT_EQ(field(section, 1), 2);

  // A copy shares the buffer until it fetches for itself.
  AxisSection copy = section;
  // Points the copy at group 0 of level 1, whose codes are 0 and 0, so a buffer still shared after
  // the fetch would show up in the original section.
  copy.group.group = 0;
  AxisSection::fetch_record(copy);
  EXPECT_NE(copy.data, section.data);
  EXPECT_EQ(field(copy, 1), 0);
  EXPECT_EQ(field(section, 1), 2);

  axis.build(p.get(), 0, 0);
  AxisSection total(axis, 0, 1);
  AxisSection::fetch_record(total);
  EXPECT_EQ(total.data, nullptr) << "an axis without dimensions has no record";
}

}  // namespace

namespace {

TEST(ViewAxis, ALevelPastTheGroupIndexLimitIsRefused) {
  // Every record gets a code of its own, so level 0 has exactly one group more than an axis
  // accepts.
  const unsigned records = ViewAxis::kMaxGroups + 1;
  PTDirectSmartPtr<HyperCube> cube(new HyperCube(records, 1, 0));
  int* codes = cube->codes(0);
  for (unsigned r = 0; r < records; ++r) codes[r] = static_cast<int>(r);
  cube->cardinalities = {static_cast<int>(records)};
  PTDirectSmartPtr<Permutation> p(
      new Permutation(facts_of(cube.get()), to_simple({0}), to_simple({0}), 127));
  EXPECT_EQ(code_of([&] { ViewAxis axis(p.get(), 1); }), 0x1000002);
  // The same permutation is accepted with limit 0, because the oversized level is then not part of
  // the axis.
  ViewAxis totals(p.get(), 0);
  EXPECT_EQ(totals.size(), 1) << "the grand total alone is within the limit";
}

}  // namespace
