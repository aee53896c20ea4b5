// Dimensions on the invisible axis take no part in the values: filter edits
// on them are refused, a filter goes when its dimension moves there, the
// states of their values follow the records that pass, and a move off the
// axis of an active slice rebuilds the engine slice.
#include "components/views/view_cell.h"
#include "slice_fixture.h"

namespace {

using namespace slice_test;

class InvisibleAxisTest : public SliceTest {
 protected:
  void TearDown() override {
    view.reset();
    SliceTest::TearDown();
  }
  // a0 {b0 1, b1 10}, a1 {b0 100, b1 1000}.
  void load_two_by_two() { load({{0, 0, 0, 1}, {0, 1, 0, 10}, {1, 0, 0, 100}, {1, 1, 0, 1000}}); }
  // Rows A, B on the invisible axis, C outside; the slice active.
  void activate_with_b_invisible() {
    make_slice();
    slice->get_dims()->Find("B")->MoveTo(da_invisible, -1);
    slice->set_active(true);
  }
  void filter_out(const char* d, const char* value) {
    filter()->FilterValue(dim(d), Variant(std::string(value)), true);
    filter()->Apply();
  }
  TFilterState state(const char* d, const char* value) const {
    return filter()->ValueState(dim(d), Variant(std::string(value)));
  }

  std::unique_ptr<TZervaView> view;
};

TEST_F(InvisibleAxisTest, FilterEditsAreRefusedAndEveryCellAggregatesAllValues) {
  load_two_by_two();
  activate_with_b_invisible();
  const std::string refused = "Dimension 'B' is on the invisible axis of the slice: its values cannot be filtered.";
  EXPECT_EQ(message_of([&] { filter_out("B", "b1"); }), refused);
  EXPECT_EQ(error_of([&] { filter()->FilterValueByNdx(dim("B"), 0, true); }), 234);
  EXPECT_EQ(error_of([&] { filter()->Filter(dim("B"), fo_Invert); }), 234);
  filter()->Reset();  // passes over the invisible dimension
  EXPECT_EQ(total(0, 0), 11);
  EXPECT_EQ(total(0, 1), 1100);
  EXPECT_EQ(total(), 1111);
  EXPECT_FALSE(filter()->HasFilter(dim("B")));
  EXPECT_EQ(state("B", "b1"), fs_Visible);
}

TEST_F(InvisibleAxisTest, AFilterGoesWhenItsDimensionMovesToTheInvisibleAxis) {
  load_two_by_two();
  make_slice();
  slice->set_active(true);
  filter_out("B", "b1");
  EXPECT_EQ(total(), 101);
  ChainRecorder seen(slice->chain());
  slice->get_dims()->Find("B")->MoveTo(da_invisible, -1);
  EXPECT_TRUE(std::any_of(seen.bits.begin(), seen.bits.end(), [](unsigned b) { return (b & 0x7000) == 0x7000; }));
  EXPECT_EQ(total(), 1111);
  EXPECT_EQ(total(0, 1), 1100);
  EXPECT_FALSE(filter()->HasFilter(dim("B")));
  EXPECT_EQ(state("B", "b1"), fs_Visible);
  // Back on an axis, the dimension has no filter.
  slice->get_dims()->Find("B")->MoveTo(da_horizontal, -1);
  EXPECT_EQ(total(), 1111);
}

// Single-value mode set as the property of an invisible dimension, while the
// slice is inactive, waits until the dimension takes part in the values.
TEST_F(InvisibleAxisTest, TheSingleValuePropertyOfAnInvisibleDimensionWaits) {
  load_two_by_two();
  make_slice();
  slice->get_dims()->Find("B")->MoveTo(da_invisible, -1);
  slice->get_dims()->Find("B")->set_disallow_multiple_values(true);
  slice->set_active(true);
  EXPECT_EQ(total(), 1111);
  EXPECT_FALSE(filter()->HasFilter(dim("B")));
  slice->get_dims()->Find("B")->MoveTo(da_horizontal, -1);
  EXPECT_EQ(total(), 101);  // b0 alone
  EXPECT_EQ(state("B", "b1"), fs_FilteredOut);
}

// A key group of A and C holds records of several B values: the states of
// B follow the records that pass, in a slice activated with B invisible and
// in one where B moved there while active.
TEST_F(InvisibleAxisTest, StatesFollowTheRecordsThatPassTheOtherFilters) {
  for (const bool moved_while_active : {false, true}) {
    SCOPED_TRACE(moved_while_active ? "moved while active" : "invisible at activation");
    slice.reset();
    cube = std::make_unique<TZervaCube>(nullptr);
    load({{0, 0, 0, 1}, {0, 1, 0, 2}, {1, 2, 0, 4}});
    make_slice();
    if (!moved_while_active) slice->get_dims()->Find("B")->MoveTo(da_invisible, -1);
    slice->set_active(true);
    if (moved_while_active) slice->get_dims()->Find("B")->MoveTo(da_invisible, -1);
    filter_out("A", "a1");
    EXPECT_EQ(state("B", "b0"), fs_Visible);
    EXPECT_EQ(state("B", "b1"), fs_Visible);
    EXPECT_EQ(state("B", "b2"), fs_Hidden);
    EXPECT_EQ(filter()->GetValuesCount(dim("B"), TFilterStates{fs_Visible}), 2);
    EXPECT_EQ(total(), 3);
  }
}

TEST_F(InvisibleAxisTest, AMoveOffTheInvisibleAxisRebuildsTheEngineSliceKeepingFilters) {
  load_two_by_two();
  activate_with_b_invisible();
  view = std::make_unique<TZervaView>(nullptr);
  view->set_slice(slice.get());
  TViewFact* s = view->get_facts()->Add("S", "");
  s->set_visible(true);
  view->set_active(true);
  filter_out("A", "a1");
  for (const TDimAxis axis : {da_vertical, da_horizontal, da_outside, da_vertical}) {
    SCOPED_TRACE(GetAxisName(axis));
    slice->get_dims()->Find("B")->MoveTo(axis, -1);
    EXPECT_EQ(slice->get_dims()->Find("B")->get_axis(), axis);
    EXPECT_EQ(state("A", "a1"), fs_FilteredOut);
    EXPECT_EQ(total(), 11);
    ASSERT_TRUE(view->get_active());
    if (axis == da_vertical) {
      // Rows a0 / b0, a0 / b1, the total of a0 and the grand total.
      ASSERT_EQ(view->get_vertical_axis()->get_length(), 4);
      EXPECT_EQ(TViewAxisSection(view->get_vertical_axis(), 1).get_display_text(1), "b1");
      EXPECT_EQ(TViewCell(view.get(), 0, 1).get_value(s).value, 10);
    }
    slice->get_dims()->Find("B")->MoveTo(da_invisible, -1);
    EXPECT_EQ(total(), 11);
  }
}

}  // namespace
