// Sorting view axes by fact values along a member of the other axis. Every
// sorted axis is checked against its own cells: under each parent, members
// with finite values ascending, then those with values that are not finite,
// then those without records at the sort point, in their natural order.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <vector>

#include "engine/facts/aggregator.h"
#include "engine/facts/algorithm.h"
#include "engine/views/dpoint.h"
#include "engine/facts/fact_modifier.h"
#include "engine/facts/facts_registry.h"
#include "engine/grouping/hyper_cube.h"
#include "engine/views/slice.h"
#include "engine/views/view.h"
#include "../engine_test_util.h"
#include "permutation_fixture.h"

namespace {

using namespace KVOLAP;
using engine_test::code_of;
using permutation_test::random_cube;
using permutation_test::to_simple;

// Minus the code of the first chain dimension at the point: its value
// depends on the permutation it is read in.
struct FirstCodeNegated : Algorithm {
  double calculate(AlgorithmContext& context) override {
    const DPoint point(*context.point);
    if (point.level < 0) return 0;
    simple_vector<int> codes(static_cast<std::size_t>(point.level) + 1);
    point.coordinates(codes.slice(), false);
    return -codes[0];
  }
};

// The last coordinate's code, negated in a permutation whose first level
// has a single group: its value depends on which records the permutation it
// is read in holds.
struct LastCodeByFirstLevel : Algorithm {
  double calculate(AlgorithmContext& context) override {
    const DPoint point(*context.point);
    if (point.level < 0) return 0;
    simple_vector<int> codes(static_cast<std::size_t>(point.level) + 1);
    point.coordinates(codes.slice(), false);
    const double code = codes[static_cast<std::size_t>(point.level)];
    return point.permutation->group_counts()[0] == 1 ? -code : code;
  }
};

struct ViewSortTest : ::testing::Test {
  PTDirectSmartPtr<HyperCube> cube = make_cube();
  PTDirectSmartPtr<FactsRegistry> registry{new FactsRegistry(cube.get())};
  PTDirectSmartPtr<FactSet> set{new FactSet(registry)};
  FactDescriptor* sum = use(registry->add_basic_fact(0, kAggSum));
  // Vertical {0, 1}, horizontal {2, 3}.
  PTDirectSmartPtr<Slice> slice{
      new Slice(set, to_simple({0, 1, 2, 3}), 2, simple_vector<int>(), Slice::HOR)};
  PTDirectSmartPtr<View> view{new View(slice, INT_MAX, INT_MAX)};

  static PTDirectSmartPtr<HyperCube> make_cube() {
    auto c = random_cube(300, {3, 4, 5, 3}, 21);
    double* x = c->facts(0);
    for (unsigned r = 0; r < c->rows(); r += 41) x[r] = std::nan("");
    for (unsigned r = 7; r < c->rows(); r += 53) x[r] = -INFINITY;
    // Column 4 of dimension 2 has records only with code 0 of dimension 3.
    for (unsigned r = 0; r < c->rows(); ++r)
      if (c->codes(2)[r] == 4) c->codes(3)[r] = 0;
    return c;
  }
  FactDescriptor* use(FactDescriptor* f) {
    set->use_fact(static_cast<unsigned>(f->number()), true);
    return f;
  }
  int id(const FactDescriptor* f) const { return f->number(); }

  // The position on axis `a` of the member with these coordinates.
  int position(int a, const std::vector<int>& coordinates) {
    const ViewAxis& axis = view->axis(a);
    const int level = static_cast<int>(coordinates.size()) - 1;
    const int group = axis.permutation()->find_group(to_simple(coordinates));
    for (int i = 0; i < axis.size(); ++i)
      if (axis.entry(i) == std::make_pair(level, group)) return i;
    ADD_FAILURE() << "no such member";
    return -1;
  }

  // The members of axis t, as positions, per parent in listed order.
  std::map<std::pair<int, int>, std::vector<int>> siblings(int t) {
    const ViewAxis& axis = view->axis(t);
    std::map<std::pair<int, int>, std::vector<int>> out;
    for (int i = 0; i < axis.size(); ++i) {
      const auto [level, group] = axis.entry(i);
      if (level < 0) continue;
      const DPoint point(Group{axis.permutation(), level, group});
      out[{level - 1, point.ancestor_group(0)}].push_back(i);
    }
    return out;
  }

  // Checks the order of axis t against the cells at position `at` of the
  // other axis; `reverse`: the order is read backwards.
  void expect_sorted(int t, int at, int fact, bool reverse = false) {
    const ViewAxis& axis = view->axis(t);
    int members = 0;
    for (auto [parent, list] : siblings(t)) {
      if (reverse) std::reverse(list.begin(), list.end());
      int last_kind = 0;
      double last_value = -INFINITY;
      int last_group = -1;
      for (int position : list) {
        const View::Cell cell =
            t == 0 ? View::Cell(*view, at, position) : View::Cell(*view, position, at);
        const double v = cell.value(fact);
        const int kind = cell.point.group < 0 ? 2 : std::isfinite(v) ? 0 : 1;
        const int group = axis.entry(position).second;
        SCOPED_TRACE(::testing::Message() << "parent (" << parent.first << ", " << parent.second
                                          << "), member " << group);
        ASSERT_GE(kind, last_kind);
        if (kind == 0 && last_kind == 0) {
          EXPECT_LE(last_value, v);
        }
        if (kind == 2 && last_kind == 2) {
          EXPECT_LT(last_group, group) << "natural order";
        }
        last_kind = kind;
        last_value = v;
        last_group = group;
        ++members;
      }
    }
    EXPECT_EQ(members + 1, axis.size()) << "every member once, and the grand total";
  }
};

TEST_F(ViewSortTest, SortsByTheValuesAlongAMemberOfTheOtherAxis) {
  const int rows = view->axis(0).size();
  const std::vector<std::vector<int>> points{{1}, {2, 0}, {}};
  for (const std::vector<int>& at : points) {
    SCOPED_TRACE(::testing::Message() << at.size() << " sort coordinates");
    view->sort_by_fact(1, id(sum), to_simple(at));
    EXPECT_EQ(view->axis(0).sort_fact(), id(sum));
    EXPECT_EQ(view->axis(0).sort_coordinates(), at);
    EXPECT_EQ(view->axis(0).size(), rows);
    expect_sorted(0, at.empty() ? view->axis(1).size() - 1 : position(1, at), id(sum));
  }
  view->sort_by_fact(0, id(sum), to_simple({2}));  // columns by a row
  expect_sorted(1, position(0, {2}), id(sum));
}

TEST_F(ViewSortTest, ReverseFlagVisitsTheWholeOrderBackwards) {
  view->sort_by_fact(1, id(sum), to_simple({1, 2}));
  view->set_dim_flags(1, kAxisReverse, true);  // the second row level
  view->set_dim_flags(0, kAxisReverse, true);
  expect_sorted(0, position(1, {1, 2}), id(sum), true);
}

TEST_F(ViewSortTest, RefusesBadSortPointsAndRankAthwartTheRootAxis) {
  FactDescriptor* rank =
      use(registry->add_modified_fact(static_cast<unsigned>(id(sum)), kModRank, 0));
  FactDescriptor* unused = registry->add_basic_fact(0, kAggMax);
  const struct {
    int axis;
    int fact;
    std::vector<int> coordinates;
    int code;
  } cases[] = {
      {1, id(sum), {1, 2, 0}, 0x2000c},  // longer than the axis's dimensions
      {1, id(sum), {4, 2}, 0x2000c},     // a member without records
      {1, id(sum), {-5}, 0x2000c},       // negative codes name no member
      {1, id(sum), {-1}, 0x2000c},
      {1, id(sum), {1, -2}, 0x2000c},
      {0, id(rank), {1}, 0x2000d},       // root HOR: a sort point on the vertical axis
      {1, id(unused), {1}, 0x40004},     // not served by the slice's fact set
      {2, id(sum), {}, 0x4000a},         // no such axis
  };
  for (const auto& c : cases)
    EXPECT_EQ(code_of([&] { view->sort_by_fact(c.axis, c.fact, to_simple(c.coordinates)); }),
              c.code);
  EXPECT_EQ(view->axis(0).sort_fact(), -1);
  EXPECT_EQ(view->axis(1).sort_fact(), -1);
  view->swap_axes();  // the vertical permutation now shows on axis 1
  EXPECT_EQ(code_of([&] { view->sort_by_fact(1, id(rank), to_simple({1})); }), 0x2000d);
}

TEST_F(ViewSortTest, RepeatingOrCancellingChangesOnlyWhatItMust) {
  ViewAxis& rows = view->axis(0);
  const int before = rows.change_counter();
  view->sort_by_fact(1, -1, simple_vector<int>());
  EXPECT_EQ(rows.change_counter(), before) << "cancelling no sort does nothing";
  view->sort_by_fact(1, id(sum), to_simple({3}));
  const int sorted = rows.change_counter();
  EXPECT_GT(sorted, before);
  view->sort_by_fact(1, id(sum), to_simple({3}));
  EXPECT_EQ(rows.change_counter(), sorted) << "the same sort rebuilds nothing";
  view->sort_by_fact(1, -1, simple_vector<int>());
  EXPECT_EQ(rows.sort_fact(), -1);
  for (int i = 1; i < rows.size(); ++i) {
    const auto [l0, g0] = rows.entry(i - 1);
    const auto [l1, g1] = rows.entry(i);
    if (l0 == l1) {
      EXPECT_LT(g0, g1) << "natural order again";
    }
  }
}

TEST_F(ViewSortTest, SortSurvivesSliceChangesWhileItsPointDoes) {
  view->sort_by_fact(1, id(sum), to_simple({2}));
  // The rows change, the columns keep their leading dimension.
  slice->set_permutation(to_simple({1, 0, 2, 3}), 2, Slice::ANY);
  EXPECT_EQ(view->axis(0).sort_fact(), id(sum));
  expect_sorted(0, position(1, {2}), id(sum));
  pvarn::bitarray hide(5);
  hide.set(3);
  slice->set_filter(2, hide);  // another column goes
  EXPECT_EQ(view->axis(0).sort_fact(), id(sum));
  expect_sorted(0, position(1, {2}), id(sum));
  hide.set(2);
  slice->set_filter(2, hide);  // the sort point goes
  EXPECT_EQ(view->axis(0).sort_fact(), -1);

  view->sort_by_fact(1, id(sum), to_simple({1}));
  slice->set_permutation(to_simple({1, 0, 3, 2}), 2, Slice::ANY);
  EXPECT_EQ(view->axis(0).sort_fact(), -1) << "the columns lead with another dimension";
}

TEST_F(ViewSortTest, SortIsDroppedWhenTheOtherAxisNoLongerShowsItsPoint) {
  FactDescriptor* count =
      use(registry->add_modified_fact(static_cast<unsigned>(id(sum)), kModCount, 0));
  for (int fact : {id(count), id(sum)}) {
    SCOPED_TRACE(fact);
    slice->set_permutation(to_simple({0, 1, 2, 3}), 2, Slice::ANY);
    view->sort_by_fact(0, fact, to_simple({1, 2}));  // columns along a two-level row
    expect_sorted(1, position(0, {1, 2}), fact);
    // The same order with one more horizontal dimension: the rows show only
    // dimension 0, so the row member of the sort point is gone.
    slice->set_permutation(to_simple({0, 1, 2, 3}), 3, Slice::ANY);
    EXPECT_EQ(view->axis(1).sort_fact(), -1);
    for (int r = 0; r < view->axis(0).size(); ++r)
      for (int c = 0; c < view->axis(1).size(); ++c) View::Cell(*view, c, r).value(fact);
  }
  // A one-level row point still shows and the sort holds.
  slice->set_permutation(to_simple({0, 1, 2, 3}), 2, Slice::ANY);
  view->sort_by_fact(0, id(sum), to_simple({1}));
  slice->set_permutation(to_simple({0, 1, 2, 3}), 3, Slice::ANY);
  EXPECT_EQ(view->axis(1).sort_fact(), id(sum));
  expect_sorted(1, position(0, {1}), id(sum));
}

TEST_F(ViewSortTest, ArrangementDependentSortsDoNotDependOnCellsReadBefore) {
  FactDescriptor* shape = use(registry->add_calculated_fact(new LastCodeByFirstLevel, {}, 0));
  // Root HOR: the sort point on the horizontal axis is not on the root axis.
  auto order_of = [&](bool read_a_cell) {
    slice->set_permutation(to_simple({1, 0, 2, 3}), 2, Slice::ANY);
    slice->set_permutation(to_simple({0, 1, 2, 3}), 2, Slice::ANY);
    if (read_a_cell) View::Cell(*view, 0, 0).value(id(sum));
    view->sort_by_fact(1, id(shape), to_simple({2}));
    expect_sorted(0, position(1, {2}), id(shape));
    std::vector<std::pair<int, int>> entries;
    for (int i = 0; i < view->axis(0).size(); ++i) entries.push_back(view->axis(0).entry(i));
    view->sort_by_fact(1, -1, simple_vector<int>());
    return entries;
  };
  EXPECT_EQ(order_of(false), order_of(true));
}

TEST_F(ViewSortTest, RankFactsSortByTheirRanks) {
  // Sort point on the horizontal axis, which is not the root axis (HOR = 0
  // names the vertical one).
  FactDescriptor* up =
      use(registry->add_modified_fact(static_cast<unsigned>(id(sum)), kModRank, 0));
  FactDescriptor* down =
      use(registry->add_modified_fact(static_cast<unsigned>(id(sum)), kModRank, kFactDescending));
  for (FactDescriptor* rank : {up, down}) {
    view->sort_by_fact(1, id(rank), to_simple({2}));
    expect_sorted(0, position(1, {2}), id(rank));
  }
}

TEST_F(ViewSortTest, ArrangementDependentFactsAreReadWhereTheCellsReadThem) {
  FactDescriptor* first = use(registry->add_calculated_fact(new FirstCodeNegated, {}, 0));
  const int facts = registry->fact_count();
  // Root HOR and a vertical sort point: the sorted columns read their values
  // in the permutations of their cells, which group by the columns first.
  view->sort_by_fact(0, id(first), to_simple({1}));
  expect_sorted(1, position(0, {1}), id(first));
  EXPECT_EQ(registry->fact_count(), facts) << "the temporary fact is gone";
  const ViewAxis& columns = view->axis(1);
  std::vector<int> top;
  for (int i = 0; i < columns.size(); ++i)
    if (columns.entry(i).first == 0) top.push_back(columns.entry(i).second);
  EXPECT_EQ(top, (std::vector<int>{4, 3, 2, 1, 0}));

  view->swap_axes();  // the same sort asked from the other side
  view->sort_by_fact(1, id(first), to_simple({2}));
  expect_sorted(0, position(1, {2}), id(first));
}

}  // namespace
