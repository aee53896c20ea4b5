// Where input reaches the parts of a pivot grid on a shown form: data
// cells, header cells and buttons, fact headings, dimension titles and
// their buttons, the unused part of the data area and the grid's own
// surface; and the gestures made there (a title dragged onto another, a
// level collapsed with Ctrl). Header-only, for the tests that fire the
// grid's events by input.
#pragma once

#include <gtest/gtest.h>

#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/pivot_grid/grid_data_area.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/win_const.h"

namespace grid_points {

inline TPoint at(TZervaGrid* grid, int x, int y) { return headless::screen_point(grid, x, y); }

inline TPoint middle_of(TControl* control) {
  return headless::screen_point(control, control->Width() / 2, control->Height() / 2);
}

// A grid point of frame where the grid shows kind (and no button or sizing
// edge).
inline TPoint find(TZervaGrid* grid, int frame, TGridAreaKind kind) {
  const TRect r = grid->CalcFrames()[frame];
  for (int y = r.Top + 2; y < r.Bottom; y += 3)
    for (int x = r.Left + 2; x < r.Right; x += 3)
      if (TGridArea(grid, x, y).kind() == kind && grid->CalcGridState({x, y}) == gsNone) return at(grid, x, y);
  ADD_FAILURE() << "no area of kind " << int(kind) << " in frame " << frame;
  return at(grid, 0, 0);
}

// A grid point of frame where the grid is in state (a button, a sizing
// edge).
inline TPoint find(TZervaGrid* grid, int frame, TGridState state) {
  const TRect r = grid->CalcFrames()[frame];
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (grid->CalcGridState({x, y}) == state) return at(grid, x + 1, y + 1);
  ADD_FAILURE() << "no point of state " << int(state) << " in frame " << frame;
  return at(grid, 0, 0);
}

// The middle of data cell (col, row).
inline TPoint data_cell(TZervaGrid* grid, int col, int row) {
  const TRect r = grid->GetCellRect(col, row);
  return at(grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

// The data area below the last row: no cell.
inline TPoint unused_data_area(TZervaGrid* grid) {
  const TRect cells = grid->CalcFrames()[gfDataCells];
  const TRect area = grid->CalcFrames()[gfDataArea];
  EXPECT_LT(cells.Bottom + 10, area.Bottom) << "the data area has no room below its rows";
  return at(grid, cells.Left + 10, cells.Bottom + 6);
}

// The outside bar right of the facts list: the grid's own surface.
inline TPoint grid_surface(TZervaGrid* grid) {
  const TRect bar = grid->CalcFrames()[gfOutsideBar];
  return at(grid, bar.Right - 10, bar.Top + 4);
}

inline TDimFilterItem* title(TZervaGrid* grid, const char* dim) {
  return static_cast<TGridDim*>(grid->get_view()->get_dims()->Find(dim, true))->get_control();
}

// A point of the title of dim where no button of it lies.
inline TPoint on_title(TZervaGrid* grid, const char* dim) {
  TDimFilterItem* item = title(grid, dim);
  TWinControl* parent = item->Parent();
  for (int x = 2; x < item->Width() - 2; x += 2) {
    const TPoint p = headless::screen_point(item, x, item->Height() / 2);
    if (parent->ControlAtPos(parent->ScreenToClient(p), false) == item) return p;
  }
  ADD_FAILURE() << "title " << dim << " lies under its buttons";
  return headless::screen_point(item, 0, 0);
}

// Title from dragged onto the right half of title onto and dropped there.
inline void drag_title(TZervaGrid* grid, const char* from_dim, const char* onto_dim) {
  const TPoint from = on_title(grid, from_dim);
  TDimFilterItem* target = title(grid, onto_dim);
  const TPoint to = headless::screen_point(target, target->Width() - 4, target->Height() / 2);
  headless::mouse_down(from);
  headless::mouse_move({from.x + 6, from.y});
  headless::mouse_move(to);
  headless::mouse_up(to);
}

// The right edge of vertical title dim dragged dx pixels: the title takes
// the new width and the grid lays out again.
inline void drag_title_edge(TZervaGrid* grid, const char* dim, int dx) {
  TDimFilterItem* item = title(grid, dim);
  const int y = item->Top() + item->Height() / 2;
  TPoint edge{-1, y};
  for (int x = item->Left() + item->Width() - 3; x <= item->Left() + item->Width() + 3 && edge.x < 0; ++x)
    if (grid->CalcGridState({x, y}) == gsSizing) edge.x = x;
  ASSERT_GE(edge.x, 0) << "no sizing edge at the right of title " << dim;
  // Both points before the press: the grid may go on the way.
  const TPoint from = at(grid, edge.x, y);
  const TPoint to = at(grid, edge.x + dx, y);
  headless::mouse_down(from);
  headless::mouse_move(to);
  headless::mouse_up(to);
}

// The +/- button of the first vertical header cell, clicked (with Ctrl:
// the whole level collapses through its dimension).
inline void click_header_button(TZervaGrid* grid, bool ctrl) {
  const TPoint button = find(grid, gfVertCells, gsButton);
  if (ctrl) headless::key_down(VK_CONTROL);
  headless::click(button);
  if (ctrl) headless::key_up(VK_CONTROL);
}

}  // namespace grid_points
