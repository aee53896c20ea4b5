/*
 * Checks that a View's cells hold the right subtotals, first against tables written out by hand
 * and then against a plain group-by over the raw records. Facts builds the cube, registry and fact
 * set that a Slice needs, and a View lays the slice out on two axes. table() renders a view as
 * text for the small cases, while check_view() compares axis members, cell points and values with
 * Reference for random cubes. Later tests change filters, arrangement, flags or collapsed members
 * between reads, so a view that kept stale rows or cached cells would give itself away.
 */
#include "engine/views/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/facts/aggregator.h"
#include "engine/facts/fact_modifier.h"
#include "engine/facts/facts_registry.h"
#include "engine/formula/calc_error_value.h"
#include "engine/grouping/hyper_cube.h"
#include "engine/views/slice.h"
#include "../engine_test_util.h"
#include "permutation_fixture.h"

namespace {

using namespace KVOLAP;
using engine_test::code_of;
using permutation_test::random_cube;
using permutation_test::to_simple;
using Tuple = std::vector<int>;

// A cube, a registry with a sum and a maximum of fact column 0, a count of
// key groups and a count of records, and a fact set that uses all four.
struct Facts {
  // The four descriptors are members with initialisers of their own, so they are already
  // registered when this body marks them as used. A fact left out of the set could not be read
  // through a cell.
  explicit Facts(PTDirectSmartPtr<HyperCube> c) : cube(std::move(c)) {
    for (const FactDescriptor* f : {sum, max, count, records})
      set->use_fact(static_cast<unsigned>(f->number()), true);
  }
  // Declaration order is the build order here: the registry needs the cube, the descriptors need
  // the registry, and the set must exist before the constructor body runs.
  PTDirectSmartPtr<HyperCube> cube;
  PTDirectSmartPtr<FactsRegistry> registry{new FactsRegistry(cube)};
  FactDescriptor* sum = registry->add_basic_fact(0, kAggSum);
  FactDescriptor* max = registry->add_basic_fact(0, kAggMax);
  FactDescriptor* count = registry->add_modified_fact(0, kModCount, kCountKeyGroups);
  FactDescriptor* records = registry->add_modified_fact(0, kModCount, kCountRecords);
  PTDirectSmartPtr<FactSet> set{new FactSet(registry)};

  // The last `horizontal` dimensions of the order become columns and the rest become rows. `all`
  // can name dimensions that belong to the slice without showing on either axis.
  PTDirectSmartPtr<Slice> slice(const std::vector<int>& order, unsigned horizontal,
                                Slice::axis_t root = Slice::HOR, const std::vector<int>& all = {}) {
    return new Slice(set, to_simple(order), horizontal, to_simple(all), root);
  }
};

std::string number(double v) {
  // A cell without records yields a special not-available value, shown as "-" so that the expected
  // tables can tell it from a true zero.
  if (calc_result_code(v) == kCalcNotAvailable) return "-";
  std::ostringstream s;
  s << v;
  return s.str();
}

// The table of one fact, one line per row, cells separated by spaces.
std::string table(View& view, int fact) {
  std::string out;
  for (int r = 0; r < view.axis(0).size(); ++r) {
    // Cell takes the column before the row, the reverse of the loop order here.
    for (int c = 0; c < view.axis(1).size(); ++c)
      out += (c ? " " : "") + number(View::Cell(view, c, r).value(fact));
    out += "\n";
  }
  return out;
}

// Regions N, S (dim 0), products a, b (dim 1), years 0, 1 (dim 2).
PTDirectSmartPtr<HyperCube> sales_cube() {
  // The values are distinct powers of two, so a wrong sum reveals which records went into it: 40
  // can only be 8 + 32, the two records of S, b, year 1.
  const int records[][4] = {{0, 0, 0, 1}, {0, 0, 1, 2},  {0, 1, 0, 4},
                            {1, 1, 1, 8}, {1, 0, 0, 16}, {1, 1, 1, 32}};
  PTDirectSmartPtr<HyperCube> cube(new HyperCube(6, 3, 1));
  for (int r = 0; r < 6; ++r) {
    for (unsigned d = 0; d < 3; ++d) cube->codes(d)[r] = records[r][d];
    cube->facts(0)[r] = records[r][3];
  }
  cube->cardinalities = {2, 2, 2};
  return cube;
}

struct SmallView : testing::Test {
  Facts facts{sales_cube()};
  PTDirectSmartPtr<Slice> slice = facts.slice({0, 1, 2}, 1);
  PTDirectSmartPtr<View> view{new View(slice, INT_MAX, INT_MAX)};
  int sum = facts.sum->number();
};

TEST_F(SmallView, CellsHoldSubtotalsAndGrandTotalsOnBothAxes) {
  // Rows: Na Nb N Sa Sb S total; columns: 0 1 total.
  EXPECT_EQ(table(*view, sum),
            "1 2 3\n"
            "4 - 4\n"
            "5 2 7\n"
            "16 - 16\n"
            "- 40 40\n"
            "16 40 56\n"
            "21 42 63\n");
  // Those two records of S, b, year 1 share one key, so their cell counts 1 and the grand total is
  // 5 although the cube has 6 records.
  EXPECT_EQ(table(*view, facts.count->number()),
            "1 1 2\n1 - 1\n2 1 3\n1 - 1\n- 1 1\n1 1 2\n3 2 5\n");
  std::ostringstream text;
  text << *view;
  EXPECT_EQ(text.str(), "<View: 7x3 VDims=2 HDims=1>\n");

  // Column 2 and row 6 are the totals of their axes, so the point fixes no dimension at all.
  const View::Cell total(*view, 2, 6);
  EXPECT_EQ(total.point.level, -1) << "the grand total is the root";
  EXPECT_EQ(total.point.permutation, &slice->cell_permutation(0, 0));
  const View::Cell empty(*view, 1, 1);
  EXPECT_LT(empty.point.group, 0) << "Nb has no record in year 1";

  // Columns run from 0 to 2 and rows from 0 to 6; one step outside either range is refused when
  // the cell is made, before any value is read.
  EXPECT_EQ(code_of([&] { View::Cell(*view, 3, 0); }), 0x4000b);
  EXPECT_EQ(code_of([&] { View::Cell(*view, 0, 7); }), 0x4000b);
  EXPECT_EQ(code_of([&] { View::Cell(*view, -1, 0); }), 0x4000b);
  // A fact number is checked only when the value is asked for, so the cell itself is valid here.
  EXPECT_EQ(code_of([&] { total.value(facts.registry->fact_count() + 3); }), 0x40004);
}

TEST_F(SmallView, LevelLimitsCollapsedMembersAndFlagsShapeTheTable) {
  PTDirectSmartPtr<View> totals(new View(slice, 0, 0));
  EXPECT_EQ(table(*totals, sum), "63\n");
  // The first limit is for the vertical axis: rows stop at the regions while the years stay in the
  // columns.
  PTDirectSmartPtr<View> regions(new View(slice, 1, INT_MAX));
  EXPECT_EQ(table(*regions, sum), "5 2 7\n16 40 56\n21 42 63\n");

  // Position 2 is N's total, after Na and Nb. Collapsing it leaves that row in place and removes
  // the two above it.
  view->axis(0).collapse(2, 0, false, true);  // N
  EXPECT_EQ(table(*view, sum), "5 2 7\n16 - 16\n- 40 40\n16 40 56\n21 42 63\n");

  // View flags reach both axes, so the total row and the total column disappear together.
  view->set_flags(kAxisNoGrandTotal, true);
  EXPECT_EQ(table(*view, sum), "5 2\n16 -\n- 40\n16 40\n");
  view->set_flags(kAxisNoGrandTotal, false);

  // The flags sit on products, whose totals are the region rows, so S's total goes. N's row stays
  // because it stands for a collapsed member with no details shown.
  EXPECT_EQ(view->set_dim_flags(1, kAxisReverse | kAxisHideTotals, true), 3);
  EXPECT_EQ(view->dim_flags(1), 3);
  EXPECT_EQ(table(*view, sum), "5 2 7\n- 40 40\n16 - 16\n21 42 63\n")
      << "S's products reversed, region totals hidden; N stays collapsed";
  // Years are on the other axis, so only the columns change places and the total column stays
  // last.
  EXPECT_EQ(view->set_dim_flags(2, kAxisReverse, true), 1);
  EXPECT_EQ(table(*view, sum), "2 5 7\n40 - 40\n- 16 16\n42 21 63\n");
  // The cube has dimensions 0 to 2. Other numbers store nothing and report flags of 0.
  EXPECT_EQ(view->set_dim_flags(3, kAxisReverse, true), 0);
  EXPECT_EQ(view->set_dim_flags(-1, kAxisReverse, true), 0);
  EXPECT_EQ(view->dim_flags(3), 0);
}

TEST_F(SmallView, SwappedAxesTransposeTheTable) {
  const std::string before = table(*view, sum);
  // swap_axes returns the state before the call: false here, and true when the axes are swapped
  // back at the end.
  EXPECT_FALSE(view->swap_axes());
  EXPECT_TRUE(view->swapped());
  EXPECT_EQ(view->change_counter(), 1);
  EXPECT_EQ(view->axis(0).size(), 3);
  EXPECT_EQ(view->axis(1).size(), 7);
  EXPECT_EQ(table(*view, sum),
            "1 4 5 16 - 16 21\n"
            "2 - 2 - 40 40 42\n"
            "3 4 7 16 40 56 63\n");
  const View::Cell cell(*view, 0, 1);  // Na, year 1
  // The indexes match the number of codes each member fixes: one for year 1 and two for Na.
  // Swapping the axes must not change which permutation serves the cell.
  EXPECT_EQ(cell.point.permutation, &slice->cell_permutation(1, 2)) << "indexes exchanged";

  // A rebuild keeps the swap: axis 0 still shows the horizontal permutation.
  slice->set_filter(2, pvarn::bitarray(2));
  // Hides region S. Only N's records are left, so N's total and the grand total become equal.
  slice->set_filter(0, [] {
    pvarn::bitarray f(2);
    f.set(1);
    return f;
  }());
  // The columns are Na, Nb, N and the grand total, and the rows are still the years.
  EXPECT_EQ(table(*view, sum), "1 4 5 5\n2 - 2 2\n3 4 7 7\n");
  EXPECT_TRUE(view->swap_axes());
  EXPECT_EQ(table(*view, sum), "1 2 3\n4 - 4\n5 2 7\n5 2 7\n");
}

TEST_F(SmallView, ACellReadAgainAfterTheTableChangedFindsItsNewPlace) {
  // The same coordinates, read right before and after each change, name
  // another member each time.
  auto at_0_1 = [&] { return number(View::Cell(*view, 0, 1).value(sum)); };
  EXPECT_EQ(at_0_1(), "4") << "Nb, year 0";
  // The rows are now N, Sa, Sb, S and the total, so row 1 passes from Nb to Sa.
  view->axis(0).collapse(2, 0, false, true);  // N
  EXPECT_EQ(at_0_1(), "16") << "Sa, year 0";
  // Products reversed put Sb ahead of Sa, and Sb has no record in year 0.
  view->set_dim_flags(1, kAxisReverse, true);
  EXPECT_EQ(at_0_1(), "-") << "Sb, year 0";
  // Row 1 is now year 1 and column 0 is the collapsed N, whose records for that year add up to 2.
  view->swap_axes();
  EXPECT_EQ(at_0_1(), "2") << "year 1, N";
}

TEST_F(SmallView, DimensionFlagsWaitForAnAxisThatShowsTheDimension) {
  // Products belong to the slice but are on neither axis, so each row adds up both products.
  PTDirectSmartPtr<Slice> narrow = facts.slice({0, 2}, 1, Slice::HOR, {0, 1, 2});
  PTDirectSmartPtr<View> v(new View(narrow, INT_MAX, INT_MAX));
  EXPECT_EQ(v->set_dim_flags(1, kAxisReverse, true), 1) << "stored though no axis holds it";
  EXPECT_EQ(table(*v, sum), "5 2 7\n16 40 56\n21 42 63\n");
  // Products now appear below the regions and take up the stored flag at once: b is listed before
  // a under both N and S.
  narrow->set_permutation(to_simple({0, 1, 2}), 1, Slice::ANY);
  EXPECT_EQ(table(*v, sum), "4 - 4\n1 2 3\n5 2 7\n- 40 40\n16 - 16\n16 40 56\n21 42 63\n");
}

TEST_F(SmallView, FilterChangesForgetCollapsedMembersAndRearrangementsKeepLeadingOnes) {
  view->axis(0).collapse(2, 0, false, true);  // N
  // Level -1 is the grand total; collapsing it leaves the column axis with that one entry.
  view->axis(1).collapse_level(-1, true);
  EXPECT_EQ(view->axis(0).size(), 5);
  slice->set_permutation(to_simple({0, 2, 1}), 1, Slice::ANY);  // Region, Year | Product
  // The terms are N, S, the two years that S has records in, and the grand total. N survives
  // because region is still the leading row dimension, although the level below it has changed.
  EXPECT_EQ(view->axis(0).size(), 1 + 1 + 2 + 1) << "N stays collapsed";
  EXPECT_EQ(view->axis(1).size(), 1) << "the grand total stays collapsed";

  pvarn::bitarray hide_b(2);
  hide_b.set(1);
  // Without product b the records 1, 2 and 16 remain, and the total row shows their sum of 19. A
  // filter change expands the column axis too, hence the two columns.
  EXPECT_TRUE(slice->set_filter(1, hide_b));
  EXPECT_EQ(table(*view, sum), "1 1\n2 2\n3 3\n16 16\n16 16\n19 19\n")
      << "every member expanded again";

  // Hiding both regions leaves no records. Then not even the grand totals are listed, so there is
  // no cell at (0, 0).
  EXPECT_TRUE(slice->set_filter(0, pvarn::bitarray(2, true)));
  EXPECT_EQ(view->axis(0).size(), 0);
  EXPECT_EQ(view->axis(1).size(), 0);
  EXPECT_EQ(code_of([&] { View::Cell(*view, 0, 0); }), 0x4000b);
}

// Group-by with totals over the raw records, as a view should show it.
struct Reference {
  const HyperCube& cube;
  std::vector<int> rows, columns;  // axis dimensions
  std::vector<int> keys;           // the slice's dimensions that tell records apart
  // Takes a record number and returns whether the filters in force let that record through.
  std::function<bool(int)> visible;

  // Returns the codes of record r in the first n of the given dimensions. With n = 0 the result is
  // the empty tuple, which stands for the grand total.
  Tuple prefix(const std::vector<int>& dims, std::size_t n, int r) const {
    Tuple t;
    for (std::size_t i = 0; i < n; ++i) t.push_back(cube.codes(static_cast<unsigned>(dims[i]))[r]);
    return t;
  }
  // The members of an axis in display order: details, then their total.
  std::vector<Tuple> members(const std::vector<int>& dims) const {
    std::set<Tuple> all;
    // Each visible record adds all its prefixes, so only members that have records appear and the
    // set removes the repeats.
    for (int r = 0; r < static_cast<int>(cube.rows()); ++r)
      if (visible(r))
        for (std::size_t n = 0; n <= dims.size(); ++n) all.insert(prefix(dims, n, r));
    std::vector<Tuple> out;
    // Visits the members one code longer than t that start with t, then adds t itself, so a total
    // follows its details. The set is ordered, so siblings come out with ascending codes.
    std::function<void(const Tuple&)> emit = [&](const Tuple& t) {
      for (const Tuple& c : all)
        if (c.size() == t.size() + 1 && std::equal(t.begin(), t.end(), c.begin())) emit(c);
      out.push_back(t);
    };
    // Without visible records the list stays empty, with no entry for the grand total, as an axis
    // does.
    if (!all.empty()) emit({});
    return out;
  }
  // {sum, max, keys, records} over the visible records under both members.
  std::vector<double> cell(const Tuple& row, const Tuple& column) const {
    // The maximum starts at minus infinity so that the first record always replaces it. For a cell
    // without records it stays there, and the caller must test the key count before using it.
    double sum = 0, records = 0, max = -INFINITY;
    std::map<Tuple, double> by_key;
    for (int r = 0; r < static_cast<int>(cube.rows()); ++r) {
      // A record belongs to the cell when its leading codes equal both members. An empty member
      // matches every record, which is how totals arise.
      if (!visible(r) || prefix(rows, row.size(), r) != row ||
          prefix(columns, column.size(), r) != column)
        continue;
      const double v = cube.facts(0)[r];
      sum += v;
      max = std::max(max, v);
      ++records;
      // Only the number of distinct keys is used, so records that agree in all key dimensions
      // count once.
      by_key[prefix(keys, keys.size(), r)] += v;
    }
    return {sum, max, static_cast<double>(by_key.size()), records};
  }
};

// The member of an axis entry as its codes along the axis dimensions.
Tuple member(const ViewAxis& axis, int position) {
  const auto [l, g] = axis.entry(position);
  // Level l has l + 1 codes, so the grand total at level -1 gives an empty tuple.
  simple_vector<int> codes(static_cast<std::size_t>(l + 1));
  DPoint(Group{axis.permutation(), l, g}).group_coordinates(codes.slice(), false);
  return Tuple(codes.begin(), codes.end());
}

void check_view(View& view, const Facts& facts, const std::function<bool(int)>& visible) {
  // The slice's order lists the vertical dimensions first, so vertical_count() is where rows end
  // and columns begin.
  const std::vector<int>& order = view.slice()->order();
  const int v = view.slice()->vertical_count();
  Reference ref{*facts.cube,
                {order.begin(), order.begin() + v},
                {order.begin() + v, order.end()},
                view.slice()->vertical_permutation()->grouping_dimensions(),
                visible};
  // The slice does not know about the swap, so the reference has to exchange its axes as the view
  // did.
  if (view.swapped()) std::swap(ref.rows, ref.columns);
  const std::vector<Tuple> rows = ref.members(ref.rows), columns = ref.members(ref.columns);
  // The sizes must agree before the loops below index the reference lists. A fatal assertion
  // leaves only this helper, and the calling test carries on.
  ASSERT_EQ(view.axis(0).size(), static_cast<int>(rows.size()));
  ASSERT_EQ(view.axis(1).size(), static_cast<int>(columns.size()));
  for (int r = 0; r < view.axis(0).size(); ++r) ASSERT_EQ(member(view.axis(0), r), rows[r]);
  for (int c = 0; c < view.axis(1).size(); ++c) ASSERT_EQ(member(view.axis(1), c), columns[c]);
  for (int r = 0; r < view.axis(0).size(); ++r)
    for (int c = 0; c < view.axis(1).size(); ++c) {
      const std::vector<double> expected = ref.cell(rows[r], columns[c]);
      const View::Cell cell(view, c, r);
      SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
      // The point fixes exactly the codes of both members.
      std::vector<int> fixed(facts.cube->dim_count(), -1);
      // Codes are placed by cube dimension and not by level, and dimensions fixed by neither
      // member keep -1. With rows {2, 0} and a row member (4, 1), slot 2 gets 4 and slot 0 gets 1.
      for (std::size_t i = 0; i < rows[r].size(); ++i) fixed[ref.rows[i]] = rows[r][i];
      for (std::size_t i = 0; i < columns[c].size(); ++i) fixed[ref.columns[i]] = columns[c][i];
      std::vector<int> codes(fixed.size());
      cell.point.coordinates({codes.data(), codes.size()}, true);
      ASSERT_EQ(codes, fixed);
      // No keys means no records under both members. Such a cell must have a negative group and an
      // unavailable value, and there is nothing more to compare.
      if (expected[2] == 0) {
        ASSERT_LT(cell.point.group, 0);
        ASSERT_EQ(calc_result_code(cell.value(facts.sum->number())), kCalcNotAvailable);
        continue;
      }
      ASSERT_EQ(cell.value(facts.sum->number()), expected[0]);
      ASSERT_EQ(cell.value(facts.max->number()), expected[1]);
      ASSERT_EQ(cell.value(facts.count->number()), expected[2]);
      ASSERT_EQ(cell.value(facts.records->number()), expected[3]);
    }
}

TEST(View, RandomViewsMatchAGroupByWithTotals) {
  // The cases include an axis with no dimensions, where horizontal is 0 or equals the length of
  // the order, and slices that leave out some of the cube's dimensions.
  const struct {
    std::vector<int> cardinalities;
    unsigned records;
    std::vector<int> order;
    unsigned horizontal;
  } cases[] = {
      {{3, 4, 2}, 60, {0, 1, 2}, 1},
      {{3, 4, 2}, 60, {2, 0, 1}, 2},
      {{5, 3, 4, 2}, 300, {3, 1, 0, 2}, 2},
      {{5, 3, 4, 2}, 300, {1, 2}, 0},
      {{6, 5}, 40, {1, 0}, 2},
      {{4, 3, 3, 2}, 500, {0, 2, 3}, 1},
  };
  unsigned seed = 0;
  for (const auto& c : cases) {
    for (Slice::axis_t root : {Slice::HOR, Slice::VER}) {
      // The seed grows once per root and has not yet been raised here: 0 and 1 print case 0, 2 and
      // 3 print case 1.
      SCOPED_TRACE(testing::Message() << "case " << seed / 2 << " root " << int(root));
      Facts facts(random_cube(c.records, c.cardinalities, ++seed));
      PTDirectSmartPtr<Slice> slice = facts.slice(c.order, c.horizontal, root);
      PTDirectSmartPtr<View> view(new View(slice, INT_MAX, INT_MAX));
      check_view(*view, facts, [](int) { return true; });
      // Checks the same view transposed, after its cells have already been read in the other
      // orientation.
      view->swap_axes();
      check_view(*view, facts, [](int) { return true; });
    }
  }
}

TEST(View, CellsReadInAnyOrderFindTheSamePoints) {
  // A view keeps the codes and paths of the cells it read last: reading the
  // table by columns or at random must find what reading it by rows finds,
  // sparse places (no records, a coordinate point) included.
  const struct {
    std::vector<int> order;
    unsigned horizontal;
  } cases[] = {{{0, 1, 2}, 1}, {{2, 0, 1}, 2}, {{1, 2, 0}, 1}};
  unsigned seed = 0;
  for (const auto& c : cases)
    for (Slice::axis_t root : {Slice::HOR, Slice::VER}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed + 1 << " root " << int(root));
      Facts facts(random_cube(120, {6, 5, 7}, ++seed));
      PTDirectSmartPtr<Slice> slice = facts.slice(c.order, c.horizontal, root);
      PTDirectSmartPtr<View> view(new View(slice, INT_MAX, INT_MAX));
      const int rows = view->axis(0).size(), columns = view->axis(1).size();
      struct Seen {
        Group group;
        std::vector<int> codes;
        double sum;
      };
      // Copies out what a cell found, so that results can be compared after the cell itself is
      // gone.
      auto read = [&](View& v, int column, int row) {
        const View::Cell cell(v, column, row);
        std::vector<int> codes(facts.cube->dim_count());
        cell.point.coordinates({codes.data(), codes.size()}, true);
        return Seen{cell.point, codes, cell.value(facts.sum->number())};
      };
      std::vector<Seen> by_rows;
      int sparse = 0;
      for (int r = 0; r < rows; ++r)
        for (int col = 0; col < columns; ++col) {
          // Results are stored row after row, so the cell at (col, r) is found later at r *
          // columns + col.
          by_rows.push_back(read(*view, col, r));
          sparse += by_rows.back().group.group < 0;
        }
      // Keeps the test meaningful: with records in every place, the handling of empty cells would
      // never run.
      ASSERT_GT(sparse, 0) << "the cube should leave places without records";
      std::vector<std::pair<int, int>> places;  // by columns, then shuffled
      for (int col = 0; col < columns; ++col)
        for (int r = 0; r < rows; ++r) places.emplace_back(col, r);
      std::vector<std::pair<int, int>> shuffled = places;
      std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(seed));
      places.insert(places.end(), shuffled.begin(), shuffled.end());
      PTDirectSmartPtr<View> fresh(new View(slice, INT_MAX, INT_MAX));
      // The first view has already served a full pass by rows, while the second starts with
      // nothing read. Both go through the same places.
      for (View* v : {view.get(), fresh.get()})
        for (const auto& [col, r] : places) {
          const Seen seen = read(*v, col, r);
          const Seen& expected = by_rows[static_cast<std::size_t>(r * columns + col)];
          // Comparing permutation pointers works across the two views because both show the same
          // slice.
          ASSERT_EQ(seen.group.permutation, expected.group.permutation) << col << ", " << r;
          ASSERT_EQ(seen.group.level, expected.group.level) << col << ", " << r;
          ASSERT_EQ(seen.group.group, expected.group.group) << col << ", " << r;
          ASSERT_EQ(seen.codes, expected.codes) << col << ", " << r;
          // NaN never equals itself, so two NaN sums have to be accepted explicitly.
          ASSERT_TRUE(seen.sum == expected.sum ||
                      (std::isnan(seen.sum) && std::isnan(expected.sum)))
              << col << ", " << r;
        }
    }
}

TEST(View, CellsReadAfterAFilterFindTheNewMembersOfTheirRows) {
  // A row's group keeps its number while the filter moves another member
  // there: the cell must not take the codes it read for the old one.
  Facts facts(random_cube(400, {4, 3, 5}, 1));
  PTDirectSmartPtr<Slice> slice = facts.slice({0, 1, 2}, 1);
  PTDirectSmartPtr<View> view(new View(slice, INT_MAX, INT_MAX));
  // Remembers the member in row 0, and the read that follows must come before the filter, or there
  // would be no old codes to mix up.
  const Tuple first = member(view->axis(0), 0);
  View::Cell(*view, 0, 0).value(facts.sum->number());
  pvarn::bitarray hide(4);
  // Row 0 is a detail entry, and its first code is its value in dimension 0, the one being hidden.
  hide.set(static_cast<std::size_t>(first[0]));
  slice->set_filter(0, hide);
  // Makes sure that the row really changed hands; otherwise the check below would prove nothing.
  ASSERT_NE(member(view->axis(0), 0), first);
  check_view(*view, facts,
             [&](int r) { return !hide.test(static_cast<std::size_t>(facts.cube->codes(0)[r])); });
}

TEST(View, FiltersCollapsesAndReorderingsKeepValuesOfAFreshBuild) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Facts facts(random_cube(400, {4, 3, 5}, seed));
    PTDirectSmartPtr<Slice> slice = facts.slice({0, 1, 2}, 1);
    PTDirectSmartPtr<View> view(new View(slice, INT_MAX, INT_MAX));
    std::mt19937 rng(seed);
    // One filter per dimension, empty until that dimension is first filtered. An empty one has to
    // answer false for every code for its records to count as visible.
    std::vector<pvarn::bitarray> filters(3);
    auto visible = [&](int r) {
      for (unsigned d = 0; d < 3; ++d)
        if (filters[d].test(static_cast<std::size_t>(facts.cube->codes(d)[r]))) return false;
      return true;
    };
    // The order {1, 2} takes dimension 0 off both axes, but its filter is still tested by visible,
    // so records hidden there must stay out of the totals.
    const std::vector<std::vector<int>> orders{{0, 1, 2}, {2, 0, 1}, {1, 2}, {0, 2, 1}};
    for (int step = 0; step < 12; ++step) {
      SCOPED_TRACE(testing::Message() << "step " << step);
      const unsigned action = rng() % 3;
      if (action == 0) {
        const unsigned d = rng() % 3;
        pvarn::bitarray f(static_cast<std::size_t>(facts.cube->cardinalities[d]));
        // Hides one code and replaces the earlier filter of this dimension. The dimensions have at
        // least three codes, so at least two stay unhidden in each.
        f.set(rng() % f.size());
        filters[d] = f;
        slice->set_filter(static_cast<int>(d), f);
      } else if (action == 1) {
        const std::vector<int>& order = orders[rng() % orders.size()];
        // The number of horizontal dimensions runs from 0 to the full length, so either axis may
        // end up with the grand total alone.
        slice->set_permutation(to_simple(order), rng() % (order.size() + 1), Slice::ANY);
      } else {
        // Collapse and expand again: the table must be the full one.
        ViewAxis& axis = view->axis(static_cast<int>(rng() % 2));
        const int depth = static_cast<int>(rng() % 2);
        // An axis without entries offers no position to draw, and the remainder by zero would be
        // undefined.
        if (axis.size() > 0) {
          const int position = static_cast<int>(rng() % static_cast<unsigned>(axis.size()));
          const Tuple m = member(axis, position);
          // The depth test comes first because an entry has no member below its own level. A
          // result of false means the member was expanded until now, so it has to be opened again.
          if (depth < static_cast<int>(m.size()) && !axis.collapse(position, depth, false, true)) {
            const Tuple parent(m.begin(), m.begin() + depth + 1);
            // Collapsing moved the entries, so the old position is no longer valid. The member now
            // has one visible entry, and the start of its extent is that entry: for m = {2, 1} and
            // depth 0 the search is for {2}.
            const int collapsed = axis.extent(to_simple(parent), false).first;
            ASSERT_GE(collapsed, 0);
            EXPECT_TRUE(axis.collapse(collapsed, depth, false, false));
          }
        }
      }
      // The long-lived view and a new one are both held to the reference, so a difference in only
      // the first points to state left over from earlier steps.
      check_view(*view, facts, visible);
      PTDirectSmartPtr<View> fresh(new View(slice, INT_MAX, INT_MAX));
      check_view(*fresh, facts, visible);
    }
  }
}

}  // namespace
