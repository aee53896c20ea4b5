// Axes and hit areas of the pivot grid: header cells under points, buttons,
// scroll-back arrows and the areas a point shows.
#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/grid_axis.h"
#include "pivot_fixture.h"
#include "platform/rtl/exception.h"

using slice_test::error_of;
using slice_test::message_of;

namespace {

class GridAxisTest : public PivotTest {
 protected:
  const TFrameRects& frames() { return grid->CalcFrames(); }
  // Dimensions B and C on the horizontal axis and the facts S and T.
  void two_level_columns(int width) {
    make_grid_view();
    slice->get_dims()->Find("C", true)->set_axis(da_horizontal);
    cube->get_facts()->AddFormula("T", "SUM($self, V)");
    grid->get_view()->get_facts()->Add("T", "")->set_visible(true);
    grid->SetBounds(0, 0, width, 300);
    grid->set_active(true);
  }
  // A point inside the button box of a column header cell at level 0.
  TPoint button_point(int cell) {
    TGridAxis* h = grid->get_axis(da_horizontal);
    const TRect& f5 = frames()[gfHorzCells];
    return {f5.Left + h->GetDistance(h->first_cell(), cell) + 5, f5.Top + 5};
  }
};

TEST_F(GridAxisTest, BoundaryPixelBetweenLevelsBelongsToTheUpperLevel) {
  make_grid_view();
  slice->get_dims()->Find("B", true)->set_axis(da_vertical);
  grid->set_active(true);
  TGridAxis* v = grid->get_axis(da_vertical);
  const TRect& f3 = frames()[gfVertCells];
  const int w0 = v->GetLevelSize(0);
  const int y = f3.Top + 2;
  EXPECT_EQ(v->GetCellAtPoint(Point(f3.Left + w0 - 1, y)).level, 0);
  EXPECT_EQ(v->GetCellAtPoint(Point(f3.Left + w0, y)).level, 0);  // the boundary
  EXPECT_EQ(v->GetCellAtPoint(Point(f3.Left + w0 + 1, y)).level, 1);
  EXPECT_EQ(v->GetCellAtPoint(Point(f3.Left + w0 + 1, y)).cell, 0);
  // Rows: the first pixel of a row still belongs to the row above.
  const int h = v->GetCellSize(0);
  EXPECT_EQ(v->GetCellAtPoint(Point(f3.Left + w0 + 1, f3.Top + h)).cell, 0);
  EXPECT_EQ(v->GetCellAtPoint(Point(f3.Left + w0 + 1, f3.Top + h + 1)).cell, 1);
  EXPECT_TRUE(v->GetCellAtPoint(Point(f3.Left - 5, y)).empty());
  EXPECT_EQ(v->GetCellAtPoint(Point(f3.Left + 2, y)).axis, da_vertical);
}

TEST_F(GridAxisTest, ExpandButtonOnlyOnTheFirstCellOfACollapsedMember) {
  two_level_columns(300);
  TViewAxisSection(grid->get_view()->get_horizontal_axis(), 0).collapse(0, 1);
  TGridAxis* h = grid->get_axis(da_horizontal);
  ASSERT_EQ(h->get_cells_per_section(), 2);
  EXPECT_EQ(h->GetButtonType(0, 0), dbExpand);
  EXPECT_EQ(grid->CalcGridState(button_point(0)), gsButton);
  EXPECT_EQ(grid->CalcGridState(button_point(1)), gsNone);  // the plus of the second fact's cell
  // An open member with a deeper level shown has a minus; the last level none.
  EXPECT_EQ(h->GetButtonType(2, 0), dbCollapse);
  EXPECT_EQ(h->GetButtonType(2, 1), dbNone);

  grid->set_can_expand(false);
  EXPECT_EQ(grid->CalcGridState(button_point(0)), gsNone);
  // Scrolled into the member: a scroll-back arrow, whatever AllowExpand says.
  h->set_first_cell(1);
  ASSERT_EQ(h->first_cell(), 1);
  EXPECT_EQ(h->GetButtonType(1, 0), dbScrollLeft);
  EXPECT_EQ(grid->CalcGridState(button_point(1)), gsScrollBack);
  TGridAxisCellInfo info;
  grid->CalcGridState(button_point(1), info);
  grid->ScrollAxis(info);
  EXPECT_EQ(h->first_cell(), 0);
}

TEST_F(GridAxisTest, AreasNameWhatAPointShows) {
  two_level_columns(600);
  const TFrameRects& f = frames();
  const TRect data = f[gfDataCells];
  TGridArea cell(grid, data.Left + 2, data.Top + 2);
  EXPECT_EQ(cell.kind(), gakDataCell);
  EXPECT_EQ(cell.column(), 0);
  EXPECT_EQ(cell.row(), 0);
  EXPECT_EQ(cell.get_fact(), gfact("S"));
  EXPECT_EQ(cell.get_item_rect(), grid->GetCellRect(0, 0));

  TGridArea header(grid, button_point(0));
  EXPECT_EQ(header.kind(), gakDimCell);
  EXPECT_EQ(header.get_dim()->FieldName(), "B");
  EXPECT_EQ(error_of([&] { header.get_fact(); }), 267);
  EXPECT_EQ(message_of([&] { header.get_fact(); }),
            "Attempt to get an attribute, which is valid only for areas of kinds 'FactTitle, DataCell', for the "
            "area of kind 'DimCell'.");
  EXPECT_EQ(error_of([&] { cell.get_dim(); }), 267);

  const TRect heading = f[gfFactsHeading];  // two facts: the heading shows
  ASSERT_NE(heading, kNoFrame);
  TGridArea title(grid, heading.Left + 60, heading.Top + 2);
  EXPECT_EQ(title.kind(), gakFactTitle);
  EXPECT_EQ(title.get_fact(), grid->GetFactAtNdx(title.column()));

  TDimFilterItem* item = static_cast<TGridDim*>(grid->get_view()->get_dims()->Find("A", true))->get_control();
  TGridArea dim_title(grid, item->Left() + 2, item->Top() + 2);
  EXPECT_EQ(dim_title.kind(), gakDimTitle);
  EXPECT_EQ(dim_title.get_dim()->FieldName(), "A");

  // The outside bar away from every title and the facts list.
  TGridArea empty(grid, f[gfOutsideBar].Right - 5, f[gfOutsideBar].Top + 2);
  EXPECT_EQ(empty.kind(), gakNone);
  EXPECT_EQ(empty.frame(), gfOutsideBar);
  EXPECT_EQ(error_of([&] { empty.get_axis(); }), 26);
  EXPECT_EQ(error_of([&] { TGridArea(nullptr, 0, 0); }), 21);
}

TEST_F(GridAxisTest, CellsAndRanges) {
  two_level_columns(600);
  TGridAxis* h = grid->get_axis(da_horizontal);
  TGridAxis* v = grid->get_axis(da_vertical);
  EXPECT_EQ(h->GetDistance(0, 4), 2 * h->GetCellSize(0) + 2 * h->GetCellSize(1));
  EXPECT_EQ(h->GetDistance(4, 0), -h->GetDistance(0, 4));
  EXPECT_EQ(error_of([&] { h->set_first_cell(h->get_length()); }), 261);
  EXPECT_EQ(error_of([&] { v->set_first_cell(-1); }), 262);
  EXPECT_EQ(error_of([&] { v->GetLevelSize(1); }), 227);  // one vertical level
  EXPECT_EQ(v->GetLevelSize(-1), v->GetLevelSize(0));
  v->set_current_cell(-1);
  EXPECT_EQ(v->get_current_cell(), v->get_length() - 1);
  EXPECT_EQ(error_of([&] { v->set_current_cell(v->get_length()); }), 262);
}

}  // namespace
