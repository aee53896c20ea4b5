// Slices: arrangement errors, notifications, the depth sequence and the cell
// matrix, filters and fact changes. Cell values are checked against sums
// over the raw records.
#include "engine/views/slice.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

#include "engine/facts/aggregator.h"
#include "engine/facts/basic_fact.h"
#include "engine/views/dpoint.h"
#include "engine/facts/fact_modifier.h"
#include "../engine_test_util.h"
#include "../facts/fact_test_util.h"
#include "permutation_fixture.h"

namespace {

using namespace KVOLAP;
using engine_test::code_of;
using permutation_test::random_cube;
using permutation_test::to_simple;

// Appends its id and each code to a log that several views can share, so a test sees both what was
// sent and in which order. The log is held by reference and must outlive the view.
class RecordingView : public Slice::Client {
 public:
  RecordingView(Slice& slice, std::vector<std::pair<int, int>>& log, int id) : log_(log), id_(id) {
    slice.add_client(*this);
  }
  void slice_changed(Slice&, int code) override { log_.emplace_back(id_, code); }

 private:
  std::vector<std::pair<int, int>>& log_;
  int id_;
};

struct SliceTest : ::testing::Test {
  PTDirectSmartPtr<HyperCube> cube = random_cube(400, {3, 4, 2, 5, 3}, 11);
  PTDirectSmartPtr<FactsRegistry> registry{new FactsRegistry(cube.get())};
  PTDirectSmartPtr<FactSet> set{new FactSet(registry)};
  // Members initialize in declaration order: use() touches `set`, which needs `registry`, which
  // needs `cube`, so `sum` has to come after all three.
  FactDescriptor* sum = use(registry->add_basic_fact(0, kAggSum));

  // Switches a fact on in the shared set. A slice that already exists over the set reacts to this
  // and may notify its clients.
  FactDescriptor* use(FactDescriptor* f) {
    set->use_fact(static_cast<unsigned>(f->number()), true);
    return f;
  }
  // `order` lists the vertical dimensions first, and its last `h` entries are the horizontal ones.
  // `all` is the grouping, which has to contain every dimension of `order`.
  PTDirectSmartPtr<Slice> make(const std::vector<int>& order, unsigned h,
                               Slice::axis_t root = Slice::HOR,
                               const std::vector<int>& all = {0, 1, 2, 3, 4}) {
    return new Slice(set, to_simple(order), h, to_simple(all), root);
  }

  // Every matrix cell: each combination of the first c vertical and r
  // horizontal dimensions present among the visible records reads, at the
  // point of its merged coordinates, the sum of those records.
  void check_cells(
      Slice& slice, const std::function<bool(int)>& visible = [](int) { return true; }) {
    const std::vector<int>& order = slice.order();
    const int h = slice.horizontal_count(), v = slice.vertical_count();
    for (int r = 0; r <= h; ++r)
      for (int c = 0; c <= v; ++c) {
        // With order {0, 1, 2, 3} and two horizontal dimensions, cell (1, 1) covers dimension 0
        // from the vertical part and dimension 2, the first horizontal one.
        std::vector<int> dims(order.begin(), order.begin() + c);
        dims.insert(dims.end(), order.begin() + v, order.begin() + v + r);
        std::map<std::vector<int>, double> sums;
        for (int rec = 0; rec < static_cast<int>(cube->rows()); ++rec)
          if (visible(rec))
            sums[permutation_test::codes_of(*cube, dims, dims.size(), rec)] += cube->facts(0)[rec];
        Permutation& p = slice.cell_permutation(r, c);
        SCOPED_TRACE(::testing::Message() << "cell (" << r << ", " << c << ")");
        ASSERT_GE(p.deepest_level(), r + c - 1);
        if (r + c > 0) {
          EXPECT_EQ(p.group_counts()[static_cast<std::size_t>(r + c - 1)],
                    static_cast<int>(sums.size()));
        }
        for (const auto& [codes, expected] : sums) {
          // Coordinates are placed by dimension number, with -1 outside the cell, so the check
          // does not depend on how the cell's permutation orders its dimensions. Landing at level
          // r + c - 1 requires the cell's dimensions to lead that chain.
          std::vector<int> merged(cube->dim_count(), -1);
          for (std::size_t i = 0; i < dims.size(); ++i)
            merged[static_cast<std::size_t>(dims[i])] = codes[i];
          const DPoint point = p.point(to_simple(merged), true);
          ASSERT_EQ(point.level, r + c - 1);
          ASSERT_GE(point.group, 0);
          // The facts are integers below 100, so their sums are exact in a double and can be
          // compared for equality.
          ASSERT_EQ(sum->value(point), expected);
        }
      }
  }
};

TEST_F(SliceTest, RefusesBadArrangementsAndStaysAsItWas) {
  auto slice = make({0, 1, 2}, 1);
  std::vector<std::pair<int, int>> log;
  RecordingView view(*slice, log, 1);
  const struct {
    std::vector<int> order;
    unsigned h;
    int code;
  } cases[] = {
      {{}, 0, 0x10005},         // empty order
      {{0, 1}, 3, 0x40009},     // one more horizontal dimension than the order has
      {{0, 9}, 1, 0x20007},     // no such dimension
      {{0, 1, 0}, 1, 0x20008},  // a repeat
  };
  for (const auto& c : cases) {
    EXPECT_EQ(code_of([&] { slice->set_permutation(to_simple(c.order), c.h, Slice::ANY); }),
              c.code);
  }
  EXPECT_EQ(slice->order(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(slice->horizontal_count(), 1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(code_of([&] {
              make({0, 1}, 0, Slice::HOR, {1, 2});
            }),
            0x10005)
      << "an order dimension outside the grouping";
  // Reading the cells after the refusals would show a half-applied arrangement as wrong sums or
  // counts.
  check_cells(*slice);
}

TEST_F(SliceTest, OneAxisGivesOnePermutationForEveryCell) {
  // With 0 or 3 of the three dimensions horizontal one axis is empty, and the prefixes of a single
  // chain serve all cells.
  for (unsigned h : {0u, 3u}) {
    auto slice = make({2, 0, 3}, h);
    EXPECT_EQ(slice->vertical_permutation(), slice->horizontal_permutation());
    ASSERT_EQ(slice->depth_sequence().size(), 1u);
    Permutation* only = slice->vertical_permutation().get();
    for (int r = 0; r <= static_cast<int>(h); ++r)
      for (int c = 0; c <= 3 - static_cast<int>(h); ++c)
        EXPECT_EQ(&slice->cell_permutation(r, c), only);
    EXPECT_EQ(slice->depth_sequence().size(), 1u);
    check_cells(*slice);
  }
}

TEST_F(SliceTest, EveryCellReadsTheSumsOfItsRecords) {
  const struct {
    std::vector<int> order;
    unsigned h;
    bool dependent;
    Slice::axis_t root;
  } cases[] = {
      {{0, 1, 2, 3}, 2, false, Slice::HOR},  // main axis vertical (H >= V)
      {{0, 1, 2, 3}, 1, false, Slice::HOR},  // main axis horizontal
      {{4, 1, 3, 0, 2}, 2, true, Slice::HOR}, {{4, 1, 3, 0, 2}, 2, true, Slice::VER},
      {{3, 1}, 1, true, Slice::VER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "horizontal " << c.h << ", root " << c.root);
    FactDescriptor* calc = nullptr;
    if (c.dependent)
      calc = use(registry->add_calculated_fact(new KVOLAP::fact_test::AlgorithmA, {}, 0));
    auto slice = make(c.order, c.h, c.root);
    check_cells(*slice);
    const int v = slice->vertical_count(), h = slice->horizontal_count();
    // Without dependent facts the axis with fewer dimensions is the main one, vertical on a tie.
    // With them the main axis follows the root axis unless that axis is empty: {4, 1, 3, 0, 2}
    // with two horizontal dimensions gives a horizontal main axis and 3 permutations for HOR, a
    // vertical one and 4 for VER.
    const bool vertical = c.dependent ? (c.root == Slice::HOR ? v == 0 : h != 0) : h >= v;
    EXPECT_EQ(slice->main_is_vertical(), vertical);
    EXPECT_EQ(slice->depth_sequence().size(), static_cast<std::size_t>(vertical ? v : h) + 1);
    // A rearrangement derives from the closest permutations and reads the same.
    std::vector<int> order(c.order.rbegin(), c.order.rend());
    ASSERT_TRUE(slice->set_permutation(to_simple(order), c.h, Slice::ANY));
    check_cells(*slice);
    // The cases share one registry and set, so the calculated fact is switched off and then
    // removed before the next case adds its own.
    if (calc) {
      set->use_fact(static_cast<unsigned>(calc->number()), false);
      registry->remove_fact(static_cast<unsigned>(calc->number()));
    }
  }
}

TEST_F(SliceTest, NotifiesNewestClientFirstAndOnlyOnChange) {
  auto slice = make({0, 1, 2}, 1);
  std::vector<std::pair<int, int>> log;
  RecordingView older(*slice, log, 1);
  {
    RecordingView newer(*slice, log, 2);
    EXPECT_FALSE(slice->set_permutation(to_simple({0, 1, 2}), 1, Slice::ANY));
    EXPECT_TRUE(log.empty());
    // The order is unchanged; moving the split from one horizontal dimension to two already counts
    // as a rearrangement.
    EXPECT_TRUE(slice->set_permutation(to_simple({0, 1, 2}), 2, Slice::ANY));
    EXPECT_EQ(log,
              (std::vector<std::pair<int, int>>{{2, Slice::kRearranged}, {1, Slice::kRearranged}}));
  }
  log.clear();
  const int changes = slice->change_counter();
  EXPECT_TRUE(slice->set_permutation(to_simple({1, 0, 2}), 2, Slice::ANY));
  EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{1, Slice::kRearranged}}))
      << "a destroyed client hears nothing";
  EXPECT_EQ(slice->change_counter(), changes + 1);
}

TEST_F(SliceTest, RootAxisChangeResetsLevelsOnlyWithDependentFacts) {
  auto slice = make({0, 1, 2, 3}, 2);
  std::vector<std::pair<int, int>> log;
  RecordingView view(*slice, log, 1);
  // The call reports no change, yet the root axis is remembered: once a dependent fact arrives,
  // VER decides the main axis.
  EXPECT_FALSE(slice->set_permutation(to_simple({0, 1, 2, 3}), 2, Slice::VER))
      << "without dependent facts the root axis chooses nothing";
  use(registry->add_calculated_fact(new KVOLAP::fact_test::AlgorithmA, {}, 0));
  EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{1, Slice::kLevelsReset}}))
      << "the main axis is not yet the root axis's";
  log.clear();
  slice->cell_permutation(0, 0);
  EXPECT_TRUE(slice->main_is_vertical());  // root VER
  // ANY keeps the root axis already set, so with the same order and split nothing changes.
  EXPECT_FALSE(slice->set_permutation(to_simple({0, 1, 2, 3}), 2, Slice::ANY));
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(slice->set_permutation(to_simple({0, 1, 2, 3}), 2, Slice::HOR));
  EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{1, Slice::kLevelsReset}}));
  // Right after a reset the sequence holds two permutations. Reading a cell builds it in full, one
  // more than the main axis has dimensions, here 3, which is why cell_permutation() is called
  // before main_is_vertical() is checked.
  EXPECT_EQ(slice->depth_sequence().size(), 2u);
  slice->cell_permutation(0, 0);
  EXPECT_FALSE(slice->main_is_vertical());
  EXPECT_FALSE(slice->set_permutation(to_simple({0, 1, 2, 3}), 2, Slice::ANY));
  check_cells(*slice);
}

TEST_F(SliceTest, FilterReachesEveryPermutationAndNotifiesOnce) {
  auto slice = make({0, 1, 2, 3}, 2);
  check_cells(*slice);  // builds the depth sequence and the matrix
  std::vector<std::pair<int, int>> log;
  RecordingView view(*slice, log, 1);
  pvarn::bitarray hide(4);
  // The array has one bit per value of dimension 1, and the set bit hides code 1. A 3-bit array
  // does not match the four values and is refused below.
  hide.set(1);
  EXPECT_TRUE(slice->set_filter(1, hide));
  EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{1, Slice::kFilterChanged}}));
  const int* codes = cube->codes(1);
  check_cells(*slice, [&](int r) { return codes[r] != 1; });
  EXPECT_FALSE(slice->set_filter(1, hide)) << "nothing changed";
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(code_of([&] { slice->set_filter(1, pvarn::bitarray(3)); }), 0x10007);
}

TEST_F(SliceTest, FactChangesRearrangeOnlyForNewLastValueDimensions) {
  auto slice = make({0, 1, 2}, 1);
  slice->cell_permutation(0, 0);
  std::vector<std::pair<int, int>> log;
  RecordingView view(*slice, log, 1);
  // Comparing addresses shows whether the permutation was replaced: switching another fact on and
  // off must leave the same object in place.
  const Permutation* vertical = slice->vertical_permutation().get();

  FactDescriptor* other = use(registry->add_basic_fact(0, kAggMax));
  set->use_fact(static_cast<unsigned>(other->number()), false);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(slice->vertical_permutation().get(), vertical);

  // A last value along dimension 4 needs that dimension in the chain. The slice's order lacks it,
  // so it is appended and the vertical permutation becomes {0, 1, 2, 4}.
  const dim_aggregator_t last[] = {{4, kAggLast}, {-1, 0}};
  FactDescriptor* latest = use(registry->add_basic_fact(0, kAggSum, last));
  EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{1, Slice::kRearranged}}));
  EXPECT_EQ(slice->vertical_permutation()->dimensions(), (std::vector<int>{0, 1, 2, 4}));
  check_cells(*slice);

  log.clear();
  set->use_fact(static_cast<unsigned>(latest->number()), false);
  EXPECT_TRUE(log.empty()) << "removing facts never rebuilds";
}

TEST_F(SliceTest, DeeperDetailRebuildsTheInnerPermutations) {
  auto slice = make({0, 1, 2, 3}, 2);  // main axis vertical, M = O = 2
  slice->cell_permutation(0, 0);
  ASSERT_EQ(slice->depth_sequence().size(), 3u);
  const Permutation& inner = *slice->depth_sequence()[1];
  // Here k = 1: vertical dimension 0, then both horizontal dimensions 2 and 3, which makes level 2
  // the deepest.
  EXPECT_EQ(inner.dimensions(), (std::vector<int>{0, 2, 3})) << "O + k dimensions";
  EXPECT_EQ(inner.deepest_level(), 2);
  std::vector<std::pair<int, int>> log;
  RecordingView view(*slice, log, 1);
  // A sum over children reads one level of detail below each cell.
  use(registry->add_modified_fact(static_cast<unsigned>(sum->number()), kModSum, kCountChildren));
  // Order and split stay the same, so clients hear of a reset and not of a rearrangement.
  EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{1, Slice::kLevelsReset}}));
  slice->cell_permutation(0, 0);
  // Dimension 1 is appended to supply the extra level, moving the deepest from 2 to 3. The
  // sequence is indexed anew because `inner` was bound to an entry from before the rebuild.
  EXPECT_EQ(slice->depth_sequence()[1]->dimensions(), (std::vector<int>{0, 2, 3, 1}));
  EXPECT_EQ(slice->depth_sequence()[1]->deepest_level(), 3);
  check_cells(*slice);
}

TEST(SliceText, AxisNamesAndDump) {
  std::ostringstream axes;
  axes << Slice::HOR << Slice::VER << Slice::ANY << static_cast<Slice::axis_t>(7);
  EXPECT_EQ(axes.str(), "HORVERANYBAD");

  auto cube = random_cube(20, {2, 3}, 3);
  PTDirectSmartPtr<Slice> slice(new Slice(permutation_test::facts_of(cube.get()), to_simple({1, 0}),
                                          1, simple_vector<int>(), Slice::ANY));
  // A new slice has no earlier root axis for ANY to keep, so it falls back to HOR.
  EXPECT_EQ(slice->root_axis(), Slice::HOR);
  std::ostringstream dump;
  dump << *slice;
  const std::string keys = std::to_string(slice->vertical_permutation()->key_count());
  // Searching backwards from position 0 can match only at the start, so this tests a prefix, one
  // that ends where the run-dependent times begin. Both permutations have the same number of key
  // groups, hence one count printed twice.
  EXPECT_EQ(dump.str().rfind("VDims=1 HDims=1\nCounts=<" + keys + ", " + keys + ">\nTimes=<", 0),
            0u);
  EXPECT_NE(dump.str().find(">\n\nMain permutation: \nCubeSize:20"), std::string::npos);
}

}  // namespace
