// Datapoints taken from view cells and sections: categories, navigation and
// its errors, fact values, and handles that outlive a filter change.
#include "components/views/zerva_datapoint.h"

#include <cmath>

#include "components/views/view_cell.h"
#include "components/views/zerva_view.h"
#include "slice_fixture.h"

namespace {

using namespace slice_test;

class DatapointTest : public SliceTest {
 protected:
  void SetUp() override {
    load_small();
    make_slice();
    view = std::make_unique<TZervaView>(nullptr);
    view->set_slice(slice.get());
    s = view->get_facts()->Add("S", "");
    s->set_visible(true);
    s->set_scalefactor(10);
    view->set_active(true);
  }
  void TearDown() override {
    view.reset();
    SliceTest::TearDown();
  }
  TZervaDatapoint cell(int column, int row) const { return TViewCell(view.get(), column, row).get_datapoint(); }

  std::unique_ptr<TZervaView> view;
  TViewFact* s = nullptr;
};

TEST_F(DatapointTest, CategoriesAndNavigation) {
  const TZervaDatapoint leaf = cell(0, 0);  // a0, b0
  const TZervaDatapoint root = cell(2, 3);  // the grand total
  EXPECT_EQ(leaf.get_category(), dpcLeaf);
  EXPECT_EQ(leaf.get_cardinality(), 2);
  EXPECT_EQ(root.get_category(), dpcRoot);
  EXPECT_EQ(root.get_cardinality(), 0);
  // b0 alone fixes only the leading dimension of the root (horizontal) axis.
  EXPECT_EQ(TViewAxisSection(view->get_horizontal_axis(), 0).get_datapoint().get_category(), dpcTop);

  EXPECT_EQ(leaf.get_parent_point(1).get_category(), dpcRoot);
  EXPECT_TRUE(leaf.get_parent_point(1) == leaf.get_root_point());
  EXPECT_EQ(leaf.get_root_point().get_value(s).value, root.get_value(s).value);
  EXPECT_EQ(leaf.get_parent_point(0).get_value(s).value, 30.0);  // a0
  EXPECT_EQ(error_of([&] { leaf.get_parent_point(2); }), 44);
  EXPECT_EQ(error_of([&] { root.get_sibling(1); }), 42);
  EXPECT_EQ(leaf.get_sibling(1).get_value(s).value, 20.0);  // the next group: a0, b1
  EXPECT_TRUE(leaf == leaf.get_sibling(0));

  // a2 x b1 has no records: an error value, never scaled into a number.
  const TCalcResult missing = cell(1, 2).get_value(s);
  EXPECT_TRUE(std::isnan(missing.value));
  EXPECT_NE(missing.get_status(), cscOK);

  EXPECT_EQ(leaf.get_value(s).value, 10.0);
  EXPECT_EQ(error_of([&] { leaf.get_value(nullptr); }), 21);
  s->set_visible(false);
  EXPECT_EQ(error_of([&] { leaf.get_value(s); }), 254);
}

TEST_F(DatapointTest, FilterChangeMakesOlderHandlesOutOfDate) {
  const TZervaDatapoint leaf = cell(0, 0);
  ASSERT_TRUE(leaf.IsActual());
  filter()->FilterValue(dim("A"), Variant("a1"), true);
  filter()->Apply();
  EXPECT_FALSE(leaf.IsActual());
  EXPECT_EQ(message_of([&] { leaf.get_cardinality(); }), "the datapoint object is not actual");
  EXPECT_TRUE(leaf == leaf);
  EXPECT_FALSE(leaf == cell(0, 0));
  const TZervaDatapoint fresh = cell(0, 0);
  EXPECT_TRUE(fresh.IsActual());
  slice->set_active(false);
  EXPECT_FALSE(fresh.IsActual());
  EXPECT_FALSE(TZervaDatapoint().IsActual());
}

}  // namespace
