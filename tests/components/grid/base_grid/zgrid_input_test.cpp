/*
 * Drives the grid with simulated keys, wheel, mouse and clock, and checks the current cell,
 * selection, first row and grid state that result. Mouse points go through at(), which turns
 * client points of the grid into screen points for the headless input. Tests add options to the
 * current set where the behaviour depends on them. Dragging and selecting start with a press,
 * follow the moves, and return to gsNormal with the release or a cancel.
 */
#include <gtest/gtest.h>

#include "grid_fixture.h"
#include "platform/controls/win_const.h"

namespace {

class GridInputTest : public GridTest {
 protected:
  // The base SetUp creates the grid, so it runs first. The focus is needed because simulated keys
  // are meant for the focused control.
  void SetUp() override {
    GridTest::SetUp();
    grid->SetRowCount(100);  // rows 1..9 show fully
    focus();
  }
};

TEST_F(GridInputTest, KeysMoveTheCurrentCellAndTheFirstRow) {
  // Column 2 is no tab stop, so Tab from column 1 lands on 3 and Shift+Tab from 3 returns to 1.
  grid->SetTabStops(2, false);
  grid->SetOptions(grid->Options() + TZGridOptions{goTabs});
  struct Step {
    const char* name;
    uint16_t key;
    TShiftState shift;
    int col, row, top;
  };
  // The steps build on each other: each starts where the one before ended, so their order matters.
  // A page key moves by eight rows, one less than the nine that show: page down takes row 2 to 10
  // and the first row from 1 to 9. The largest first row is 99 - 8 = 91, where Ctrl+Down has
  // nothing left to scroll.
  const Step steps[] = {
      {"down", VK_DOWN, {}, 1, 2, 1},
      {"page down", VK_NEXT, {}, 1, 10, 9},
      {"page up", VK_PRIOR, {}, 1, 2, 1},
      {"up stops at the fixed row", VK_UP, {}, 1, 1, 1},
      {"up once more", VK_UP, {}, 1, 1, 1},
      {"end", VK_END, {}, 4, 1, 1},
      {"tab wraps to the next row", VK_TAB, {}, 1, 2, 1},
      {"tab skips a column that is no tab stop", VK_TAB, {}, 3, 2, 1},
      {"shift tab back over it", VK_TAB, {ssShift}, 1, 2, 1},
      {"shift tab wraps to the row above", VK_TAB, {ssShift}, 4, 1, 1},
      {"home", VK_HOME, {}, 1, 1, 1},
      {"ctrl end", VK_END, {ssCtrl}, 4, 99, 91},
      {"ctrl down scrolls only", VK_DOWN, {ssCtrl}, 4, 99, 91},
      {"ctrl up scrolls only", VK_UP, {ssCtrl}, 4, 99, 90},
      {"ctrl page up", VK_PRIOR, {ssCtrl}, 4, 90, 90},
      {"ctrl home", VK_HOME, {ssCtrl}, 1, 1, 1},
  };
  for (const Step& s : steps) {
    headless::press_key(s.key, s.shift);
    EXPECT_EQ(grid->Col(), s.col) << s.name;
    EXPECT_EQ(grid->Row(), s.row) << s.name;
    EXPECT_EQ(grid->TopRow(), s.top) << s.name;
  }
}

TEST_F(GridInputTest, ShiftExtendsTheSelectionAndAPlainKeyCollapsesIt) {
  headless::press_key(VK_DOWN, {ssShift});
  headless::press_key(VK_RIGHT, {ssShift});
  EXPECT_EQ(grid->Selection(), (TZGridRect{1, 1, 2, 2}));
  // The plain key moves on from the current cell (2, 2), not from the anchor (1, 1).
  headless::press_key(VK_RIGHT);
  EXPECT_EQ(grid->Selection(), (TZGridRect{3, 2, 3, 2}));
}

TEST_F(GridInputTest, TheWheelMovesOneRowAndNeverIntoTheFixedRows) {
  // The pointer is put over the grid before the wheel turns. A negative delta moves down.
  headless::mouse_move(at(100, 100));
  headless::wheel(-WHEEL_DELTA);
  EXPECT_EQ(grid->Row(), 2);
  headless::wheel(WHEEL_DELTA);
  headless::wheel(WHEEL_DELTA);
  EXPECT_EQ(grid->Row(), 1);
  // Row 9 is the last that shows fully, so one notch more must also move the first row, from 1 to
  // 2.
  grid->SetRow(9);
  headless::wheel(-WHEEL_DELTA);
  EXPECT_EQ(grid->Row(), 10);
  EXPECT_EQ(grid->TopRow(), 2);
}

TEST_F(GridInputTest, ColumnSizingDragsInTheFixedRow) {
  grid->SetOptions(grid->Options() + TZGridOptions{goColSizing});
  // Column 1 ends at x = 129 (fixed column 64 + line, then 64).
  headless::mouse_move(at(127, 10));
  EXPECT_EQ(GetCurrentCursor(), crHSplit);
  headless::mouse_move(at(120, 10));
  EXPECT_NE(GetCurrentCursor(), crHSplit);
  headless::mouse_move(at(127, 40));  // not in the fixed row
  EXPECT_NE(GetCurrentCursor(), crHSplit);

  // The press at 127 is 2 pixels short of the boundary at 129, and that distance is kept through
  // the drag.
  headless::mouse_down(at(127, 10));
  EXPECT_EQ(grid->GridState(), gsColSizing);
  headless::mouse_move(at(150, 10));
  headless::mouse_up(at(150, 10));
  EXPECT_EQ(grid->ColWidths(1), 87);  // 150 + 2 (offset of the press from the boundary) - 65
  EXPECT_EQ(grid->GridState(), gsNormal);

  // Leaving 1 pixel or less changes nothing.
  headless::mouse_down(at(152, 10));
  // The boundary is now at 65 + 87 = 152. Dragging it to 64 would leave 64 - 65 = -1 pixels.
  headless::mouse_move(at(64, 10));
  headless::mouse_up(at(64, 10));
  EXPECT_EQ(grid->ColWidths(1), 87);
}

TEST_F(GridInputTest, SelectingPastTheBottomExtendsTheSelectionEvery60Ms) {
  headless::mouse_down(at(70, 30));  // cell (1, 1)
  EXPECT_EQ(grid->GridState(), gsSelecting);
  headless::mouse_move(at(70, 260));  // below the client area
  // The move alone already takes the selection one row past the nine visible ones; the clock adds
  // the rest.
  int bottom = grid->Selection().Bottom;
  EXPECT_EQ(bottom, 10);
  headless::advance_clock(59);
  EXPECT_EQ(grid->Selection().Bottom, bottom);
  headless::advance_clock(1);
  EXPECT_EQ(grid->Selection().Bottom, bottom + 1);
  // Two more periods of 60 ms add two rows, 11 to 13, and the first row follows to 13 - 8 = 5.
  headless::advance_clock(120);
  EXPECT_EQ(grid->Selection().Bottom, bottom + 3);
  EXPECT_EQ(grid->TopRow(), bottom + 3 - 8);  // scrolled along
  headless::mouse_up(at(70, 260));            // the release takes the row under the mouse as well
  // After the release the clock must add nothing, though five periods pass.
  headless::advance_clock(300);
  EXPECT_EQ(grid->Selection(), (TZGridRect{1, 1, 1, bottom + 4}));
  EXPECT_EQ(grid->GridState(), gsNormal);
}

TEST_F(GridInputTest, CancelModeEndsSelectingAndItsTimer) {
  headless::mouse_down(at(70, 30));
  headless::mouse_move(at(70, 260));
  int bottom = grid->Selection().Bottom;
  // The button is still down here, so only the cancel can stop the selection from growing.
  grid->Perform(WM_CANCELMODE);
  headless::advance_clock(300);
  EXPECT_EQ(grid->Selection().Bottom, bottom);
  EXPECT_EQ(grid->GridState(), gsNormal);
}

TEST_F(GridInputTest, DialogCodeFollowsTheOptions) {
  EXPECT_EQ(grid->Perform(WM_GETDLGCODE), DLGC_WANTARROWS);
  grid->SetOptions(grid->Options() + TZGridOptions{goTabs, goEditing});
  EXPECT_EQ(grid->Perform(WM_GETDLGCODE), DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS);
  // Row selection takes the wish for tabs and characters away again, although goTabs and goEditing
  // were added before.
  grid->SetOptions(grid->Options() + TZGridOptions{goRowSelect});
  EXPECT_EQ(grid->Perform(WM_GETDLGCODE), DLGC_WANTARROWS);
}

}  // namespace

namespace {

TEST_F(GridInputTest, DraggingAColumnTitleMovesTheColumnWithItsWidth) {
  grid->SetOptions(grid->Options() + TZGridOptions{goColMoving});
  grid->SetColWidths(1, 60);
  grid->SetCol(1);
  headless::mouse_down(at(90, 10));  // title of column 1
  EXPECT_EQ(grid->GridState(), gsColMoving);
  headless::mouse_move(at(230, 10));  // over column 3
  // Column 3 spans 191 to 255 here. Dropping on it moves the old columns 2 and 3 down by one, so
  // column 1 then has the default 64.
  headless::mouse_up(at(230, 10));
  EXPECT_EQ(grid->GridState(), gsNormal);
  EXPECT_EQ(grid->ColWidths(3), 60);
  EXPECT_EQ(grid->ColWidths(1), 64);
  EXPECT_EQ(grid->Col(), 3);  // the current cell stays on the moved column

  // Without moving the mouse nothing moves.
  headless::mouse_down(at(90, 10));
  headless::mouse_up(at(90, 10));
  EXPECT_EQ(grid->ColWidths(3), 60);
}

TEST_F(GridInputTest, RowSelectSpansTheRowAndSideKeysMoveRows) {
  grid->SetOptions(grid->Options() + TZGridOptions{goRowSelect});
  EXPECT_EQ(grid->Selection(), (TZGridRect{1, 1, 4, 1}));
  // With whole rows selected there is no column to move to, so Right goes one row down and End
  // goes to the last row.
  headless::press_key(VK_RIGHT);
  EXPECT_EQ(grid->Selection(), (TZGridRect{1, 2, 4, 2}));
  headless::press_key(VK_END);
  EXPECT_EQ(grid->Row(), 99);
  EXPECT_EQ(grid->Col(), 1);
}

TEST_F(GridInputTest, ThumbTrackingScrollsOnlyWhenAsked) {
  grid->Perform(WM_VSCROLL, SB_THUMBTRACK | (127 << 16));
  EXPECT_EQ(grid->TopRow(), 1);
  grid->SetOptions(grid->Options() + TZGridOptions{goThumbTracking});
  // Position 127 maps to 1 + 127 * 90 / 127 = 91, the largest first row.
  grid->Perform(WM_VSCROLL, SB_THUMBTRACK | (127 << 16));
  EXPECT_EQ(grid->TopRow(), 91);
  // A scroll bar page is nine rows, 91 - 9 = 82, while the page keys move by eight.
  grid->Perform(WM_VSCROLL, SB_PAGEUP);
  EXPECT_EQ(grid->TopRow(), 82);  // nine rows fit above
}

}  // namespace
