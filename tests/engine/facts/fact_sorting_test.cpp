// Sorting order tables by fact values: finite values ascending, then values
// that are not finite, then members without records under the sort point;
// rank facts by their ranks in their own direction.
#include "engine/facts/fact_sorting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/facts/aggregator.h"
#include "engine/views/dpoint.h"
#include "engine/facts/fact_modifier.h"
#include "engine/facts/fact_ranking.h"
#include "engine/facts/facts_registry.h"
#include "engine/grouping/hyper_cube.h"
#include "engine/views/permutation.h"
#include "../views/permutation_fixture.h"

namespace {

using namespace KVOLAP;
using permutation_test::to_simple;

// Dimensions A (2 values) and B (4 values); two fact columns.
struct FactSortingTest : testing::Test {
  struct Row {
    int a, b;
    double x, y;
  };
  static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  PTDirectSmartPtr<HyperCube> cube = make_cube({
      {0, 0, 5, 4},
      {0, 2, kNaN, 9},
      {0, 3, 1, 6},  // B = 1 has no record under A = 0
      {1, 1, 7, 1},
      {1, 0, 9, 2},
  });
  PTDirectSmartPtr<FactsRegistry> registry{new FactsRegistry(cube.get())};
  PTDirectSmartPtr<FactSet> set{new FactSet(registry)};
  FactDescriptor* x = use(registry->add_basic_fact(0, kAggSum));
  FactDescriptor* y = use(registry->add_basic_fact(1, kAggSum));
  // The axis permutation groups by B; the sort permutation by A then B.
  PTDirectSmartPtr<Permutation> axis{new Permutation(set, to_simple({1}), to_simple({0, 1}), 127)};

  static PTDirectSmartPtr<HyperCube> make_cube(const std::vector<Row>& rows) {
    PTDirectSmartPtr<HyperCube> c(new HyperCube(static_cast<unsigned>(rows.size()), 2, 2));
    for (std::size_t r = 0; r < rows.size(); ++r) {
      c->codes(0)[r] = rows[r].a;
      c->codes(1)[r] = rows[r].b;
      c->facts(0)[r] = rows[r].x;
      c->facts(1)[r] = rows[r].y;
    }
    c->cardinalities[0] = 2;
    c->cardinalities[1] = 4;
    return c;
  }
  FactDescriptor* use(FactDescriptor* f) {
    set->use_fact(static_cast<unsigned>(f->number()), true);
    return f;
  }
  // The order of B's members sorted by `fact` at the sort point `codes`
  // of a permutation over `chain`.
  std::vector<int> sorted(FactDescriptor& fact, const std::vector<int>& chain,
                          const std::vector<int>& codes) {
    PTDirectSmartPtr<Permutation> p(new Permutation(set, to_simple(chain), to_simple({0, 1}), 127));
    const DPoint d = p->point(to_simple(codes), false);
    std::vector<int> slots(4, -1);
    int* table[] = {slots.data(), nullptr};
    const DPoint root(Group{axis.get(), -1, 0});
    if (codes.empty())
      d.reset_descendant_order(table);
    else
      DPoint::number_descendants(d, root, table);
    FactSorter(fact, 4).sort_levels(d, Group{axis.get(), -1, 0}, table);
    return slots;
  }
};

TEST_F(FactSortingTest, FiniteValuesThenNonFiniteThenMembersWithoutRecords) {
  EXPECT_EQ(sorted(*x, {0, 1}, {0}), (std::vector<int>{3, 0, 2, 1}));
  EXPECT_EQ(sorted(*y, {0, 1}, {0}), (std::vector<int>{0, 3, 2, 1}));
  EXPECT_EQ(sorted(*x, {0, 1}, {1}), (std::vector<int>{1, 0, 2, 3}))
      << "B = 1 (7) before B = 0 (9); B = 2 and 3 have no records there";
  EXPECT_EQ(sorted(*x, {1, 0}, {}), (std::vector<int>{3, 1, 0, 2})) << "by the grand totals";
}

TEST_F(FactSortingTest, RankFactsSortByTheirRanks) {
  FactDescriptor* up =
      use(registry->add_modified_fact(static_cast<unsigned>(y->number()), kModRank, 0));
  FactDescriptor* down = use(
      registry->add_modified_fact(static_cast<unsigned>(y->number()), kModRank, kFactDescending));
  FactDescriptor* down_of_down = use(registry->add_modified_fact(
      static_cast<unsigned>(down->number()), kModRank, kFactDescending));
  EXPECT_EQ(sorted(*up, {0, 1}, {0}), (std::vector<int>{0, 3, 2, 1}));
  EXPECT_EQ(sorted(*down, {0, 1}, {0}), (std::vector<int>{2, 3, 0, 1})) << "rank 1 first";
  EXPECT_EQ(sorted(*down_of_down, {0, 1}, {0}), (std::vector<int>{0, 3, 2, 1}));
}

// Equal values, and values that are not finite, keep the order of the
// items' indexes (the members' natural order), however many items sort.
TEST(RankingOrderTest, TiesAndValuesThatAreNotFiniteKeepTheirNaturalOrder) {
  for (const int n : {6, 40, 300}) {
    SCOPED_TRACE(n);
    std::vector<Ranking::item_t> items;
    for (int i = 0; i < n; ++i)
      items.push_back({i % 3 == 1 ? FactSortingTest::kNaN : static_cast<double>((i * 7) % 4), i});
    Ranking(items.data(), n).order();
    for (int k = 1; k < n; ++k) {
      const Ranking::item_t& a = items[static_cast<std::size_t>(k - 1)];
      const Ranking::item_t& b = items[static_cast<std::size_t>(k)];
      const bool a_finite = std::isfinite(a.value), b_finite = std::isfinite(b.value);
      ASSERT_TRUE(a_finite || !b_finite) << k;
      if (a_finite && b_finite && a.value != b.value) {
        EXPECT_LT(a.value, b.value) << k;
      } else if (a_finite == b_finite) {
        EXPECT_LT(a.index, b.index) << k;
      }
    }
  }
}

}  // namespace
