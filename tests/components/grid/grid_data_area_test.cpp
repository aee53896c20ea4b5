// The pivot grid's data area: cells entered and clicked, the wheel, the
// context popup and the keys it leaves to the form.
#include <vector>

#include "components/grid/grid_axis.h"
#include "components/grid/grid_data_area.h"
#include "pivot_fixture.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/win_const.h"

namespace {

class DataAreaTest : public PivotTest {
 protected:
  // Seven rows of A, three columns of B, in a grid that shows a few rows.
  void seven_rows() {
    load({{0, 0, 0, 1}, {1, 1, 1, 2}, {2, 0, 0, 3}, {3, 1, 1, 4}, {4, 0, 1, 5}, {5, 1, 0, 6}});
    make_slice();
    TGridView* view = grid->get_view();
    view->set_slice(slice.get());
    view->get_facts()->Add("S", "")->set_visible(true);
    // The height is kept small so that fewer than six rows fit, which the wheel test needs to have
    // something to scroll.
    grid->SetBounds(0, 0, 400, 170);
    grid->set_active(true);
  }
  // CellRect answers in the data area's own coordinates, hence the conversion to screen; the
  // five-pixel inset keeps the point off the cell's edge.
  TPoint cell_point(int col, int row) {
    TRect r = grid->data_area()->CellRect(col, row);
    return headless::screen_point(grid->data_area(), r.Left + 5, r.Top + 5);
  }
};

TEST_F(DataAreaTest, EnteringAndClickingCells) {
  seven_rows();
  std::vector<std::pair<int, int>> entered, clicked;
  // The handlers go in after seven_rows(), so any cell change during activation is not recorded
  // and the click alone must account for the single entry.
  grid->OnFactCellEnter = TFactCellEvent([&](TObject* sender, const TGridCell& c) {
    EXPECT_EQ(sender, grid);
    entered.emplace_back(c.column(), c.row());
  });
  grid->OnFactCellClick = TFactCellEvent([&](TObject*, const TGridCell& c) { clicked.emplace_back(c.column(), c.row()); });
  headless::click(cell_point(1, 2));
  EXPECT_EQ(entered, (std::vector<std::pair<int, int>>{{1, 2}}));
  EXPECT_EQ(clicked, (std::vector<std::pair<int, int>>{{1, 2}}));
  EXPECT_EQ(grid->get_current_cell().column(), 1);
  EXPECT_EQ(grid->get_current_cell().row(), 2);
}

TEST_F(DataAreaTest, TheWheelScrollsThreeRowsAndKeepsTheSelection) {
  seven_rows();
  TOLAPDataGrid* area = grid->data_area();
  ASSERT_LT(area->VisibleRowCount(), 6);
  // The wheel call takes no position, so the pointer is first put over a cell.
  headless::mouse_move(cell_point(0, 0));
  headless::wheel(-WHEEL_DELTA);
  // Scrolling stops once the last row is in view: with 7 rows and 5 visible the top could reach 2,
  // not 3.
  EXPECT_EQ(area->TopRow(), std::min(3, area->RowCount() - area->VisibleRowCount()));
  EXPECT_EQ(grid->get_axis(da_vertical)->first_cell(), area->TopRow());
  EXPECT_EQ(area->Row(), 0);
  headless::wheel(WHEEL_DELTA);
  EXPECT_EQ(area->TopRow(), 0);
}

TEST_F(DataAreaTest, ContextPopupGoesToTheGridsHandlerInGridCoordinates) {
  seven_rows();
  // Stays at -1, -1 if the handler is never called, which the final comparison would then catch.
  TPoint seen{-1, -1};
  grid->OnContextPopup = TContextPopupEvent([&](TObject* sender, TPoint p, bool& handled) {
    EXPECT_EQ(sender, grid);
    seen = p;
    handled = true;
  });
  const TPoint screen = cell_point(0, 0);
  headless::click(screen, mbRight);
  EXPECT_EQ(seen, grid->ScreenToClient(screen));
}

TEST_F(DataAreaTest, InactiveViewSelectsNothing) {
  seven_rows();
  grid->set_active(false);
  int entered = 0;
  grid->OnFactCellEnter = TFactCellEvent([&](TObject*, const TGridCell&) { ++entered; });
  EXPECT_FALSE(grid->data_area()->Visible());
  EXPECT_EQ(entered, 0);
  // Dialog codes: arrows and all keys, not Tab.
  EXPECT_EQ(grid->data_area()->Perform(WM_GETDLGCODE), 5);
}

}  // namespace
