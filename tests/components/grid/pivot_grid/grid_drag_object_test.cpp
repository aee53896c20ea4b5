// The title drag object, the grid's scroll bars and IsControlShowing.
#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/grid_drag_object.h"
#include "pivot_fixture.h"
#include "platform/controls/win_const.h"

TEST_F(PivotTest, DragObjectLeavesAForgottenTitleAlone) {
  make_grid_view();
  TGridDim* dim = static_cast<TGridDim*>(grid->get_view()->get_dims()->Find("A", true));
  TDimFilterItem* item = dim->get_control();
  int clicks = 0;
  grid->OnDimTitleClick = [&](TObject*, TViewDim* d) {
    EXPECT_EQ(d, dim);
    ++clicks;
  };
  TDragObject* drag = nullptr;
  grid->start_permutate(item, drag);
  ASSERT_EQ(drag, grid->drag_object());
  // A press that ended without any drag-over counts as a click.
  item->SetControlState(item->ControlState() << csClicked);
  // With csClicked set on the title and no target, EndDrag reports one title click, and the grid
  // lets go of its drag object.
  grid->drag_object()->EndDrag(nullptr, 0, 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(grid->drag_object(), nullptr) << "the drag is over";
  grid->start_permutate(item, drag);
  // Kept apart from the grid, because the calls after the dimension is freed go to the object
  // itself.
  TZervaDragObject* object = grid->drag_object();
  item->SetControlState(item->ControlState() << csClicked);
  dim->Free();  // the title goes with its dimension
  EXPECT_EQ(object->Control, nullptr);
  EXPECT_EQ(grid->get_drag_dim(), nullptr);
  // The title was marked as clicked again before it was freed, so a drag object still looking at
  // it would count a second click. With Control null both calls must pass quietly, and clicks
  // stays 1.
  object->EndDrag(nullptr, 0, 0);
  object->Finished(nullptr, 0, 0, false);
  EXPECT_EQ(clicks, 1);
}

TEST_F(PivotTest, ScrollBarsTakeNoTabStopAndRepaintWhenOnlyTheRangeChanges) {
  TKVScrollBar* bar = grid->scroll_bar(true);
  bar->SetParent(form);
  bar->SetBounds(0, 0, 16, 100);
  // The window must exist before its style and update region can be asked for.
  bar->HandleNeeded();
  EXPECT_FALSE(bar->TabStop());
  EXPECT_FALSE(GetWindowLong(bar->Handle(), GWL_STYLE) & WS_TABSTOP);
  // Clears what creating the window left to paint; otherwise the check after SetMax would hold
  // without any repaint.
  PaintInvalidWindows();
  TRect r;
  ASSERT_FALSE(GetUpdateRect(bar->Handle(), &r, false));
  bar->SetMax(50);
  EXPECT_TRUE(GetUpdateRect(bar->Handle(), &r, false));
}

TEST_F(PivotTest, ControlIsShowingOnlyWithAnEnabledVisibleWindow) {
  auto* c = new TCustomControl(form);
  EXPECT_FALSE(IsControlShowing(nullptr));
  EXPECT_FALSE(IsControlShowing(c));  // no window yet
  c->SetParent(form);
  c->HandleNeeded();
  EXPECT_TRUE(IsControlShowing(c));
  c->SetEnabled(false);
  EXPECT_FALSE(IsControlShowing(c));
  // Enabled again before hiding, so that the last result depends on visibility alone.
  c->SetEnabled(true);
  c->SetVisible(false);
  EXPECT_FALSE(IsControlShowing(c));
}
