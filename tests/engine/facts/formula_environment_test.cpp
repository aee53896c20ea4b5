/*
 * Evaluates short formula texts at points of a small cube and compares the results with values
 * worked out from the fixture's groups and sums. The first test looks at the shared context object
 * itself; the others hand eval() a text and a point. Level -1 is the root throughout, and the
 * dimension number there is -1 too. The last test builds its own slices, because $top depends on
 * which axis holds the root.
 */
#include "engine/facts/formula_environment.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/views/slice.h"

#include "formula_cube_fixture.h"

namespace {

using namespace formula_cube_test;

TEST(FormulaEnvironment, IsOneContextWhoseAliasesShareTheirCallables) {
  const CalcContextP first = formula_environment();
  // Counted while only the first handle is taken here, so that the second one must add exactly
  // one; a new context for each call would leave this count unchanged.
  const int count = first->refcount();
  {
    const CalcContextP second = formula_environment();
    EXPECT_EQ(second.get(), first.get());
    EXPECT_EQ(first->refcount(), count + 1);
  }
  const std::pair<const char*, const char*> aliases[] = {
      {"SubTotal", "Subtotal"},
      {"GrandTotal", "Grandtotal"},
      {"__magic__:$subtotal", "__magic__:$parent"},
      {"__magic__:$total", "__magic__:$top"},
      {"__magic__:$grandtotal", "__magic__:$root"},
  };
  for (const auto& [alias, name] : aliases) {
    // Checked first, since two unknown names would both give null and pass as equal below.
    ASSERT_NE(first->find_callable(name), nullptr) << name;
    EXPECT_EQ(first->find_callable(alias), first->find_callable(name)) << alias;
  }
  // The return type's letter comes first, then one letter per argument: one V for Total, two S for
  // IsSameDim.
  EXPECT_EQ(first->find_callable("Total")->signature(), "vV");
  EXPECT_EQ(first->find_callable("IsSameDim")->signature(), "vSS");
}

// Chain 0, 1 over grouping 0, 1, 2: dimension 2 is grouped but not in the chain.
TEST_F(CubeFormula, GlobalNamesAndMembershipTestsAtEveryLevel) {
  const double bad_relative = calc_error_value(kCalcBadRelativeDim);
  // With the chain 0, 1 a level's number is also its dimension's number.
  const auto dim_at = [](int level) { return level < 0 ? -1.0 : level; };
  // The index range of the point's children in the level below.
  const auto children = [&](int l, int g) {
    // first stays -1 for a group without children. Children 3, 4 and 5 give the pair 3 and 6,
    // since end is one past the last.
    int first = -1;
    int end = 0;
    for (int c = 0; c < groups(l + 1); ++c) {
      if (at(l + 1, c).group_at_level(l) != g) continue;
      if (first < 0) first = c;
      end = c + 1;
    }
    return std::pair{first, end};
  };
  struct Case {
    const char* text;
    std::function<double(int, int)> expected;
  };
  // An offset in brackets moves along the chain from the named level: $child[1] aims two levels
  // down, which gives dimension 1 from the root and an error from deeper levels. The extreme
  // offsets must end in that error too, not wrap round to a valid level. Sums with weights check
  // two answers at once: 3 means both tests hold, 1 only the first, so d is included without being
  // active.
  const Case cases[] = {
      {"__dn__($dim)", [&](int l, int) { return dim_at(l); }},
      {"__dn__($dim[-1])", [&](int l, int) { return l < 0 ? bad_relative : dim_at(l - 1); }},
      {"__dn__($parent)", [&](int l, int) { return l < 0 ? bad_relative : dim_at(l - 1); }},
      {"__dn__($subtotal)", [&](int l, int) { return l < 0 ? bad_relative : dim_at(l - 1); }},
      {"__dn__($parent[1])", [&](int l, int) { return dim_at(l); }},
      {"__dn__($child)", [&](int l, int) { return l == 1 ? bad_relative : l + 1; }},
      {"__dn__($child[-1])", [&](int l, int) { return dim_at(l); }},
      {"__dn__($child[1])", [&](int l, int) { return l >= 0 ? bad_relative : 1; }},
      {"__dn__($child[2147483647])", [&](int, int) { return bad_relative; }},
      {"__dn__($parent[-2147483647 - 1])", [&](int, int) { return bad_relative; }},
      {"__dn__($root) + 10 * __dn__($leaf)", [](int, int) { return 9; }},
      {"__dn__($grandtotal)", [](int, int) { return -1; }},
      {"__dn__($top) + __dn__($total)", [](int, int) { return -2; }},
      {"$level", [](int l, int) { return l; }},
      {"$pos", [](int, int g) { return g; }},
      {"$dimlen[3]", [&](int l, int) { return groups(l); }},
      {"$begin", [&](int l, int g) { return children(l, g).first; }},
      {"$end[-5]", [&](int l, int g) { return children(l, g).second; }},
      {"$__dn__", [&](int l, int) { return dim_at(l); }},
      {"$__ndx__[7]", [](int, int) { return 7; }},
      {"IsCurrent($dim) + 2 * IsCurrent($root)", [](int l, int) { return l < 0 ? 3 : 1; }},
      {"IsSameDim($dim, $leaf)", [](int l, int) { return l == 1; }},
      {"IsIncluded(d) + 2 * IsActive(d)", [](int, int) { return 1; }},
      {"IsIncluded($leaf) + 2 * IsActive($leaf)", [](int, int) { return 3; }},
      {"IsActive($root) + IsIncluded($root)", [](int, int) { return 0; }},
      {"__fn__(y)", [&](int, int) { return qty; }},
  };
  for (const Case& c : cases)
    each_point([&](int l, int g) {
      const double v = eval(c.text, at(l, g));
      EXPECT_TRUE(same(v, c.expected(l, g)))
          << c.text << " at level " << l << " group " << g << ": " << v;
    });
}

TEST_F(CubeFormula, TotalsReadTheArgumentAtTheParentTopAndRoot) {
  const double bad_relative = calc_error_value(kCalcBadRelativeDim);
  each_point([&](int l, int g) {
    const DPoint point = at(l, g);
    // The root has no parent, so the error value is chosen before level -2 could be asked for.
    const double parent = l < 0 ? bad_relative : sum(0, at(l - 1, point.group_at_level(l - 1)));
    const double root = sum(0, at(-1, 0));
    for (const char* text : {"Subtotal(x)", "SubTotal(x)", "x@$parent"})
      EXPECT_TRUE(same(eval(text, point), parent)) << text << " at level " << l;
    // Total stands with the grand totals because $top is the root in this fixture's permutation.
    for (const char* text : {"Grandtotal(x)", "GrandTotal(x)", "x@$root", "Total(x)"})
      EXPECT_TRUE(same(eval(text, point), root)) << text << " at level " << l;
  });
}

// $top is the deepest root-axis dimension that the point's chain shares
// with the slice's root-first chain; Total reads there.
TEST_F(CubeFormula, TopFollowsTheRootAxisOfTheSlice) {
  struct Case {
    std::vector<int> order;
    unsigned horizontal;
    Slice::axis_t root;
    double top_vertical;    // at the vertical permutation's points
    double top_horizontal;  // at the horizontal permutation's points
  };
  // The order {0, 2, 1} with 1 horizontal dimension and a vertical root expects 2 at the vertical
  // permutation's points and -1, the root, at the horizontal one's. The last two rows put all
  // dimensions on one axis, and there both tops are -1.
  const Case cases[] = {
      {{0, 1}, 1, Slice::VER, 0, -1},    {{0, 1}, 1, Slice::HOR, -1, 1},
      {{0, 2, 1}, 1, Slice::VER, 2, -1}, {{0, 2, 1}, 2, Slice::HOR, -1, 1},
      {{0, 1}, 0, Slice::VER, -1, -1},   {{0, 1}, 2, Slice::HOR, -1, -1},
  };
  for (const Case& c : cases) {
    const PTDirectSmartPtr<Slice> slice(new Slice(set, permutation_test::to_simple(c.order),
                                                  c.horizontal,
                                                  permutation_test::to_simple({0, 1, 2}), c.root));
    const std::pair<Permutation*, double> permutations[] = {
        {slice->vertical_permutation().get(), c.top_vertical},
        {slice->horizontal_permutation().get(), c.top_horizontal},
    };
    for (const auto& [p, top] : permutations) {
      const int deepest = static_cast<int>(c.order.size()) - 1;
      const DPoint point(Group{p, deepest, 1});
      EXPECT_EQ(eval("__dn__($top)", point), top) << "H " << c.horizontal << " root " << c.root;
      // Total reads at the point's group of the top dimension's level.
      const int level = top < 0 ? -1 : index_of(p->dimensions(), static_cast<int>(top));
      const DPoint total(Group{p, level, point.group_at_level(level)});
      EXPECT_EQ(eval("Total(x)", point), sum(0, total));
    }
  }
}

}  // namespace
