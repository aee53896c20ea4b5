// Datapoints taken from view cells and sections: categories, navigation and
// its errors, fact values, and handles that outlive a filter change.
#include "components/views/zerva_datapoint.h"

#include <cmath>
#include <functional>

#include "components/views/view_cell.h"
#include "components/views/zerva_view.h"
#include "slice_fixture.h"

namespace {

using namespace slice_test;

class DatapointTest : public ScaledViewTest {
 protected:
  // The engine's value of S at group g of level of p's permutation.
  double engine_value(const TZervaDatapoint& p, int level, int g) const {
    const KVOLAP::DPoint at(KVOLAP::Group{p.data()->point.permutation, level, g});
    return cube->engine_holder().registry->fact(s->no())->value(at);
  }
  TZervaDatapoint cell(int column, int row) const { return TViewCell(view.get(), column, row).get_datapoint(); }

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

TEST_F(DatapointTest, ChildrenAndLeavesMatchTheEngineGroups) {
  // The grand-total cell lives in the grouping B, A; the leaf cell's in A, B.
  const TZervaDatapoint leaf = cell(0, 0);
  for (const TZervaDatapoint& root : {cell(2, 3), leaf.get_root_point()}) {
    const int first_level = root.get_child_count(0);
    EXPECT_EQ(first_level, root.get_child_point(0, 0).get_dims(0) == slice->get_dims()->Find("A", true) ? 3 : 2);
    EXPECT_EQ(root.get_child_count(1), 5);
    // Every group reached from the root carries the engine's value there.
    for (int level = 0; level < 2; ++level)
      for (int g = 0; g < root.get_child_count(level); ++g) {
        const TZervaDatapoint p = root.get_child_point(level, g);
        EXPECT_EQ(p.get_cardinality(), level + 1);
        EXPECT_DOUBLE_EQ(p.get_value(s).value, 10 * engine_value(root, level, g)) << level << " " << g;
      }
    for (int g = 0; g < 5; ++g) EXPECT_TRUE(root.get_leaf_point(g) == root.get_child_point(1, g)) << g;
  }

  // Order A, B: level 0 holds a0 a1 a2, level 1 a0b0 a0b1 a1b0 a1b1 a2b0.
  const TZervaDatapoint a1 = leaf.get_root_point().get_child_point(0, 1);
  EXPECT_EQ(a1.get_child_count(0), 2);
  EXPECT_EQ(a1.get_child_point(0, 1).get_value(s).value, 80.0);  // a1, b1
  EXPECT_TRUE(a1.get_leaf_point(0) == a1.get_child_point(0, 0));
  EXPECT_TRUE(leaf.get_leaf_point(1) == leaf.get_sibling(1));
  EXPECT_TRUE(leaf.get_parent_point(0) == leaf.get_root_point().get_child_point(0, 0));
}

TEST_F(DatapointTest, DimensionsAndValuesAtAPoint) {
  const TZervaDatapoint leaf = cell(1, 1);  // a1, b1
  const TZervaDatapoint a1 = leaf.get_parent_point(0);
  TSliceDim* a = slice->get_dims()->Find("A", true);
  TSliceDim* b = slice->get_dims()->Find("B", true);
  EXPECT_EQ(leaf.get_dims(0), a);
  EXPECT_EQ(leaf.get_dims(1), b);
  EXPECT_EQ(leaf[0], Variant("a1"));
  EXPECT_EQ(leaf[b], Variant("b1"));
  EXPECT_EQ(leaf["B"], Variant("b1"));
  EXPECT_EQ(a1[a], Variant("a1"));
  Variant v;
  a1.GetDimValue(0, v);
  EXPECT_EQ(v, Variant("a1"));
  // A None point still knows the values it fixes.
  EXPECT_EQ(cell(1, 2)[b], Variant("b1"));
  EXPECT_EQ(cell(1, 2)[a], Variant("a2"));
}

TEST_F(DatapointTest, NavigationErrors) {
  const TZervaDatapoint root = cell(2, 3);
  const TZervaDatapoint leaf = cell(0, 0);
  const TZervaDatapoint a0 = leaf.get_parent_point(0);
  const TZervaDatapoint none = cell(1, 2);  // a2 x b1 has no records
  TSliceDim* b = slice->get_dims()->Find("B", true);
  const struct {
    const char* what;
    std::function<void()> call;
    int error;
  } cases[] = {
      {"dims past the level", [&] { leaf.get_dims(2); }, 43},
      {"dims of the root", [&] { root.get_dims(0); }, 43},
      {"negative dims", [&] { leaf.get_dims(-1); }, 43},
      {"value of a dimension not fixed", [&] { a0[b]; }, 83},
      {"value of the root", [&] { root[b]; }, 83},
      {"null dimension", [&] { leaf[static_cast<TSliceDim*>(nullptr)]; }, 21},
      {"children below the deepest level", [&] { leaf.get_child_count(0); }, 44},
      {"depth past the order", [&] { root.get_child_count(2); }, 44},
      {"negative depth", [&] { a0.get_child_count(-1); }, 44},
      {"child past the count", [&] { a0.get_child_point(0, 2); }, 42},
      {"negative child", [&] { root.get_child_point(0, -1); }, 42},
      {"leaf past the grouping", [&] { root.get_leaf_point(5); }, 42},
      {"leaf sibling past the level", [&] { leaf.get_leaf_point(5); }, 42},
      {"children of a None point", [&] { none.get_child_count(0); }, 41},
      {"child of a None point", [&] { none.get_child_point(0, 0); }, 41},
      {"leaf of a None point", [&] { none.get_leaf_point(0); }, 41},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.call), c.error) << c.what;
  EXPECT_FALSE(message_of([&] { leaf["Z"]; }).empty());
  EXPECT_EQ(none.get_root_point().get_value(s).value, root.get_value(s).value);
  EXPECT_TRUE(none == cell(1, 2));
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
