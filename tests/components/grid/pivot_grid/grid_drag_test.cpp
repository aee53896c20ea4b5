// Pivoting the sample's grid by dragging titles with the mouse: where a
// drop lands (a title's halves, the horizontal header, the outside bar,
// transposed views), what does not start a drag, a drag without drag-over
// counting as a click, and the application's veto.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/grid/pivot_grid/grid_drag_object.h"
#include "components/views/slice_dims.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"
#include "sample_grid.h"

namespace {

class GridDragTest : public SampleGridTest {
 protected:
  TSliceDim* slice_dim(const char* name) { return static_cast<TSliceDim*>(slice->get_dims()->Find(name, true)); }
  // The dimensions of a slice axis, in order.
  std::vector<std::string> axis(TDimAxis a) {
    std::vector<std::string> out;
    TSliceDims* dims = slice->get_dims();
    for (int i = 0; i < dims->Count(); ++i)
      if (dims->Items(i)->get_axis() == a) out.emplace_back(dims->Items(i)->FieldName());
    return out;
  }
  // Presses on the title of dim, moves 6 pixels, then to target (screen)
  // and releases there; whether a drag ran.
  bool drag(const char* dim, TPoint target, TShiftState shift = {}) {
    TDimFilterItem* item = title(dim);
    const TPoint from = headless::screen_point(item, 8, item->Height() / 2);
    if (shift.Contains(ssShift)) headless::key_down(VK_SHIFT);
    headless::mouse_down(from);
    headless::mouse_move({from.x + 6, from.y});
    const bool dragging = grid->get_drag_dim() == item;
    headless::mouse_move(target);
    headless::mouse_up(target);
    if (shift.Contains(ssShift)) headless::key_up(VK_SHIFT);
    pump();
    return dragging;
  }
  TPoint right_half(const char* dim) {
    TDimFilterItem* item = title(dim);
    return headless::screen_point(item, item->Width() - 4, item->Height() / 2);
  }
  TPoint left_half(const char* dim) { return headless::screen_point(title(dim), 4, title(dim)->Height() / 2); }
};

TEST_F(GridDragTest, DropOnATitleInsertsBeforeOrAfterIt) {
  slice_dim("Product")->MoveTo(da_horizontal, -1);
  slice_dim("Month")->MoveTo(da_horizontal, -1);
  pump();
  ASSERT_EQ(axis(da_horizontal), (std::vector<std::string>{"Year", "Product", "Month"}));
  // From position 0 onto the right half of position 2: 2 - 1 + 1.
  EXPECT_TRUE(drag("Year", right_half("Month")));
  EXPECT_EQ(axis(da_horizontal), (std::vector<std::string>{"Product", "Month", "Year"}));
  EXPECT_TRUE(drag("Salesman", left_half("Month")));
  EXPECT_EQ(axis(da_horizontal), (std::vector<std::string>{"Product", "Salesman", "Month", "Year"}));
  EXPECT_EQ(axis(da_vertical), std::vector<std::string>{"Region"});
  EXPECT_FALSE(title("Year")->dragging) << "the mark goes with the drag";
}

TEST_F(GridDragTest, DropZonesOfTheGridItself) {
  const TFrameRects& f = grid->CalcFrames();
  // The horizontal header (its title row) takes the dimension at its end.
  EXPECT_TRUE(drag("Region", headless::screen_point(grid, f[gfHorzAxis].Right - 10, f[gfHorzAxis].Top + 3)));
  EXPECT_EQ(axis(da_horizontal), (std::vector<std::string>{"Year", "Region"}));
  // The outside bar, right of the last title.
  EXPECT_TRUE(drag("Year", headless::screen_point(grid, f[gfOutsideBar].Right - 10, f[gfOutsideBar].Top + 5)));
  EXPECT_EQ(axis(da_outside), (std::vector<std::string>{"Product", "Month", "Year"}));
  // Refused while dimensions may not go outside.
  grid->set_dim_outside(false);
  pump();
  const TRect& bar = grid->CalcFrames()[gfOutsideBar];
  drag("Salesman", headless::screen_point(grid, bar.Right - 10, bar.Top + 5));
  EXPECT_EQ(axis(da_vertical), std::vector<std::string>{"Salesman"});
  expect_cells_match_the_file();
}

TEST_F(GridDragTest, TransposedViewMovesToTheSlicesOtherAxis) {
  grid->get_view()->set_transposed(true);
  pump();
  std::vector<std::string> moves;
  grid->OnMoveDimension = [&](TObject*, TViewDim* dim, TDimAxis to, int position, bool&) {
    moves.push_back(std::string(dim->FieldName()) + " " + GetAxisName(to) + " " + std::to_string(position));
  };
  // Region and Salesman show as columns now; Product dropped after Salesman.
  EXPECT_TRUE(drag("Product", right_half("Salesman")));
  EXPECT_EQ(moves, std::vector<std::string>{"Product horizontal 2"});
  EXPECT_EQ(axis(da_vertical), (std::vector<std::string>{"Region", "Salesman", "Product"}));
}

TEST_F(GridDragTest, WhatDoesNotPivot) {
  int clicks = 0;
  grid->OnDimTitleClick = [&](TObject*, TViewDim* dim) {
    EXPECT_EQ(dim->FieldName(), "Product");
    ++clicks;
  };
  // A press with Shift starts no drag.
  EXPECT_FALSE(drag("Product", right_half("Year"), {ssShift}));
  EXPECT_EQ(axis(da_outside), (std::vector<std::string>{"Product", "Month"}));
  // A press and release without moving over a target is a click.
  TDimFilterItem* product = title("Product");
  headless::advance_clock(1000);
  headless::click(headless::screen_point(product, 8, 5));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(grid->get_drag_dim(), nullptr);
  // The application's veto leaves everything in place.
  grid->OnMoveDimension = [](TObject*, TViewDim*, TDimAxis, int, bool& allow) { allow = false; };
  EXPECT_TRUE(drag("Product", right_half("Year")));
  EXPECT_EQ(axis(da_outside), (std::vector<std::string>{"Product", "Month"}));
  EXPECT_EQ(axis(da_horizontal), std::vector<std::string>{"Year"});
  // Pivoting switched off.
  grid->OnMoveDimension = nullptr;
  grid->set_can_pivot(false);
  EXPECT_FALSE(drag("Product", right_half("Year")));
  EXPECT_EQ(axis(da_horizontal), std::vector<std::string>{"Year"});
}

TEST_F(GridDragTest, TheLastGeometricDimensionStaysAndIsNotMarked) {
  slice_dim("Salesman")->MoveTo(da_outside, -1);
  slice_dim("Year")->MoveTo(da_outside, -1);
  pump();
  ASSERT_EQ(axis(da_vertical), std::vector<std::string>{"Region"});
  TDimFilterItem* region = title("Region");
  const TPoint from = headless::screen_point(region, 8, region->Height() / 2);
  const TRect& bar = grid->CalcFrames()[gfOutsideBar];
  const TPoint outside = headless::screen_point(grid, bar.Right - 10, bar.Top + 5);
  headless::mouse_down(from);
  headless::mouse_move({from.x + 6, from.y});
  headless::mouse_move(outside);
  EXPECT_FALSE(region->dragging);
  headless::mouse_up(outside);
  pump();
  EXPECT_EQ(axis(da_vertical), std::vector<std::string>{"Region"});
}

// The application's code frees slice dimensions during a drag: a title
// whose dimension went is no place to land, and the dragged title's going
// ends the drag; nothing moves.
TEST_F(GridDragTest, ASliceDimensionFreedDuringADragMovesNothing) {
  int moves = 0;
  grid->OnMoveDimension = [&](TObject*, TViewDim*, TDimAxis, int, bool&) { ++moves; };
  TDimFilterItem* region = title("Region");
  const TPoint from = headless::screen_point(region, 8, region->Height() / 2);
  headless::mouse_down(from);
  headless::mouse_move({from.x + 6, from.y});
  ASSERT_EQ(grid->get_drag_dim(), region);
  TDimFilterItem* month = title("Month");
  slice_dim("Month")->Free();  // its title stays until the grid lays out again
  bool lands = true;
  EXPECT_NO_THROW(lands = grid->can_permutate(month, grid->drag_object(), month->Width() - 4, month->Height() / 2));
  EXPECT_FALSE(lands);
  const TPoint onto = right_half("Product");
  slice_dim("Region")->Free();
  EXPECT_NO_THROW(headless::mouse_move(onto));
  EXPECT_EQ(grid->get_drag_dim(), nullptr) << "the drag ended";
  EXPECT_NO_THROW(headless::mouse_up(onto));
  pump();
  EXPECT_EQ(moves, 0);
  EXPECT_EQ(axis(da_horizontal), std::vector<std::string>{"Year"});
  EXPECT_EQ(axis(da_vertical), std::vector<std::string>{"Salesman"});
  EXPECT_EQ(axis(da_outside), std::vector<std::string>{"Product"});
}

}  // namespace
