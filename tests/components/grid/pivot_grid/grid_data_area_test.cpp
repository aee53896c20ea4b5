// The pivot grid's data area: cells entered and clicked, the wheel, the
// context popup and the keys it leaves to the form.
#include <algorithm>
#include <vector>

#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/pivot_grid/grid_data_area.h"
#include "pivot_fixture.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/menus.h"
#include "platform/controls/win_const.h"

namespace {

// Tests call seven_rows() first, because cell_point() needs cells that are already laid out.
class DataAreaTest : public PivotTest {
 protected:
  // Seven rows of A, three columns of B, in a grid that shows a few rows.
  void seven_rows() {
    load({{0, 0, 0, 1}, {1, 1, 1, 2}, {2, 0, 0, 3}, {3, 1, 1, 4}, {4, 0, 1, 5}, {5, 1, 0, 6}});
    make_slice();
    TGridView* view = grid->get_view();
    view->set_slice(slice.get());
    // The fact is shown before the grid is activated: without a visible fact the view stays
    // inactive and the data area hidden.
    view->get_facts()->Add("S", "")->set_visible(true);
    // The height of 170 leaves fewer than six rows in view, which the wheel test needs to have
    // something to scroll.
    grid->SetBounds(0, 0, 400, 170);
    grid->set_active(true);
  }
  TPoint cell_point(int col, int row) {
    // CellRect is relative to the data area and holds for the present scroll position; the 5
    // pixels keep the point off the cell's border.
    TRect r = grid->data_area()->CellRect(col, row);
    return headless::screen_point(grid->data_area(), r.Left + 5, r.Top + 5);
  }
};

TEST_F(DataAreaTest, EnteringAndClickingCells) {
  seven_rows();
  std::vector<std::pair<int, int>> entered, clicked;
  grid->OnFactCellEnter = TFactCellEvent([&](TObject* sender, const TGridCell& c) {
    EXPECT_EQ(sender, grid);
    entered.emplace_back(c.column(), c.row());
  });
  grid->OnFactCellClick = TFactCellEvent([&](TObject*, const TGridCell& c) { clicked.emplace_back(c.column(), c.row()); });
  headless::click(cell_point(1, 2));
  // Pairs are column first, then row. Comparing the whole list also shows that one click enters
  // the cell only once.
  EXPECT_EQ(entered, (std::vector<std::pair<int, int>>{{1, 2}}));
  EXPECT_EQ(clicked, (std::vector<std::pair<int, int>>{{1, 2}}));
  EXPECT_EQ(grid->get_current_cell().column(), 1);
  EXPECT_EQ(grid->get_current_cell().row(), 2);
}

TEST_F(DataAreaTest, TheWheelScrollsThreeRowsAndKeepsTheSelection) {
  seven_rows();
  TOLAPDataGrid* area = grid->data_area();
  ASSERT_LT(area->VisibleRowCount(), 6);
  // The wheel call takes no position, so the pointer is first put over the data area.
  headless::mouse_move(cell_point(0, 0));
  headless::wheel(-WHEEL_DELTA);
  // The top row stops where the last row comes into view: with 7 rows and 5 visible the limit is
  // 2, so min(3, 2) gives 2; with 4 visible the full three rows are scrolled.
  EXPECT_EQ(area->TopRow(), std::min(3, area->RowCount() - area->VisibleRowCount()));
  EXPECT_EQ(grid->get_axis(da_vertical)->first_cell(), area->TopRow());
  // The wheel moves the view alone; the selected row stays 0 even when it has scrolled out of
  // sight.
  EXPECT_EQ(area->Row(), 0);
  headless::wheel(WHEEL_DELTA);
  EXPECT_EQ(area->TopRow(), 0);
}

TEST_F(DataAreaTest, ContextPopupGoesToTheGridsHandlerInGridCoordinates) {
  seven_rows();
  // A start value outside the grid, so the comparison below can hold only if the handler ran.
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
  // Taken while the view is active, since deactivating hides the area whose cells are measured.
  const TPoint where = cell_point(1, 2);
  grid->set_active(false);
  int entered = 0;
  grid->OnFactCellEnter = TFactCellEvent([&](TObject*, const TGridCell&) { ++entered; });
  EXPECT_FALSE(grid->data_area()->Visible());
  headless::click(where);
  EXPECT_EQ(entered, 0);
  // Dialog codes: arrows and all keys, not Tab.
  EXPECT_EQ(grid->data_area()->Perform(WM_GETDLGCODE), 5);
}

TEST_F(DataAreaTest, TheGridsMenuShortCutsFireWhileTheDataAreaHasTheFocus) {
  seven_rows();
  // The form owns the menu and the menu owns the item, so neither is deleted here.
  auto* menu = new TPopupMenu(form);
  auto* item = new TMenuItem(menu);
  item->SetShortCut(ShortCut('K', TShiftState{ssCtrl}));
  int clicked = 0;
  item->OnClick = TNotifyEvent([&](TObject*) { ++clicked; });
  menu->Items()->Add(item);
  grid->SetPopupMenu(menu);
  std::vector<uint16_t> grid_keys, area_keys;
  grid->OnKeyDown = TKeyEvent([&](TObject*, uint16_t& key, TShiftState) { grid_keys.push_back(key); });
  grid->data_area()->OnKeyUp = TKeyEvent([&](TObject*, uint16_t& key, TShiftState) { area_keys.push_back(key); });
  // The click gives the data area the focus and selects row 0, from which the Down key below goes
  // to row 1.
  headless::click(cell_point(0, 0));
  ASSERT_TRUE(grid->data_area()->Focused());

  headless::press_key('K', TShiftState{ssCtrl});
  EXPECT_EQ(clicked, 1);
  // The short cut went to the menu alone; a plain key still reaches the grid,
  // and its release the data area's own key-up event.
  EXPECT_EQ(std::count(grid_keys.begin(), grid_keys.end(), 'K'), 0);
  headless::press_key(VK_DOWN);
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(grid->data_area()->Row(), 1);
  EXPECT_EQ(std::count(area_keys.begin(), area_keys.end(), VK_DOWN), 1);
}

}  // namespace
