// The pivot grid's window messages over the sample: colour and font
// changes, the dialog code, the part of the grid title items may paint in,
// focus handed to the data area, the cursor, the wheel and the window's
// styles; the scroll box that never scrolls by itself; and the library's
// registration.
#include <gtest/gtest.h>

#include <vector>

#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/pivot_grid/grid_data_area.h"
#include "components/grid/pivot_grid/zerva_register.h"
#include "components/grid/pivot_grid/zerva_scroll_box.h"
#include "components/views/builtin_styles.h"
#include "platform/classes/class_registry.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/messages.h"
#include "platform/controls/mouse.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"
#include "sample_grid.h"

namespace {

using GridMessagesTest = SampleGridTest;

// The grid's own colour and its unused-area colour are separate settings. Yellow set through the
// grid shows up as the data area's colour, and neither a red grid nor a new font size may replace
// it.
TEST_F(GridMessagesTest, ColourAndFontChangesKeepTheDataAreasColour) {
  grid->set_unused_data_area_color(clYellow);
  grid->SetColor(clRed);
  EXPECT_EQ(grid->data_area()->Color(), clYellow);
  EXPECT_EQ(grid->get_unused_data_area_color(), clYellow);
  grid->Font()->SetSize(14);
  EXPECT_EQ(grid->data_area()->Color(), clYellow);
  pump();
}

TEST_F(GridMessagesTest, DialogCodeDesignHitTestAndTheTitlesPart) {
  EXPECT_EQ(grid->Perform(WM_GETDLGCODE), 17);
  EXPECT_EQ(grid->Perform(CM_DESIGNHITTEST), 0);
  // Without a rectangle to fill the message answers 0. With one it answers 1, which is asserted
  // below because r is read afterwards.
  EXPECT_EQ(grid->Perform(OCM_GETCLIENTRECT, 0, 0), 0);
  TRect r;
  ASSERT_EQ(grid->Perform(OCM_GETCLIENTRECT, 0, reinterpret_cast<LPARAM>(&r)), 1);
  const TFrameRects& f = grid->CalcFrames();
  const TPoint top_left = grid->ClientToScreen(Point(0, 0));
  // The part runs from the grid's top left corner to the right end of the horizontal axis frame
  // and down to where the data area begins, so it excludes the data cells. It is reported in
  // screen coordinates, hence the conversion of both corners.
  const TPoint bottom_right = grid->ClientToScreen(Point(f[gfHorzAxis].Right, f[gfDataArea].Top));
  EXPECT_EQ(r, (TRect{top_left.x, top_left.y, bottom_right.x, bottom_right.y}));
}

TEST_F(GridMessagesTest, WindowStyles) {
  const HWND h = grid->Handle();
  // Equality, not a bit test: any further class style, such as a redraw on resize, fails here.
  EXPECT_EQ(GetClassLong(h, GCL_STYLE), CS_DBLCLKS);
  EXPECT_TRUE(GetWindowLong(h, GWL_STYLE) & WS_TABSTOP);
  EXPECT_FALSE(GetWindowLong(h, GWL_STYLE) & WS_BORDER);
  // This style lets dialog navigation with Tab step into the grid's child windows.
  EXPECT_TRUE(GetWindowLong(h, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
  EXPECT_TRUE(GetWindowLong(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
}

TEST_F(GridMessagesTest, FocusGoesToTheDataArea) {
  grid->SetFocus();
  pump();
  EXPECT_TRUE(grid->data_area()->Focused());
  // The point lies on the grid near its bottom left corner. Clicking there must leave the focus
  // with the data area.
  headless::click(headless::screen_point(grid, 5, grid->Height() - 5));
  EXPECT_TRUE(grid->data_area()->Focused());
}

TEST_F(GridMessagesTest, TheWheelScrollsAsManyRowsAsTheSystemSays) {
  ASSERT_EQ(Mouse->WheelScrollLines(), 3);
  const TRect r = grid->GetCellRect(0, 0);
  // The wheel calls carry no position, so the pointer is first put over the first data cell.
  headless::mouse_move(headless::screen_point(grid, r.Left + 5, r.Top + 5));
  // A negative delta scrolls down. One notch moves three rows, so the first visible row goes from
  // 0 to 3 and then to 6.
  headless::wheel(-WHEEL_DELTA);
  EXPECT_EQ(grid->get_axis(da_vertical)->first_cell(), 3);
  headless::wheel(-WHEEL_DELTA);
  EXPECT_EQ(grid->get_axis(da_vertical)->first_cell(), 6);
}

TEST_F(GridMessagesTest, CursorOverButtonsAndEdges) {
  const TFrameRects& f = grid->CalcFrames();
  TGridAxisCellInfo info;
  TPoint button{-1, -1};
  // The scan goes row by row through the top left 20 by 20 pixels of the vertical header. The
  // first hit makes button.x non-negative, which ends both loops.
  for (int y = f[gfVertCells].Top; y < f[gfVertCells].Top + 20 && button.x < 0; ++y)
    for (int x = f[gfVertCells].Left; x < f[gfVertCells].Left + 20 && button.x < 0; ++x)
      if (grid->CalcGridState({x, y}, info) == gsButton) button = {x, y};
  headless::mouse_move(headless::screen_point(grid, button.x, button.y));
  EXPECT_EQ(GetCurrentCursor(), crHandPoint);
  headless::mouse_move(headless::screen_point(grid, button.x + 30, button.y));
  EXPECT_NE(GetCurrentCursor(), crHandPoint);
}

TEST(ZervaScrollBoxTest, FocusingAChildDoesNotScroll) {
  TOwnedPtr<TCustomControl> form(new TCustomControl(nullptr));
  form->SetBounds(0, 0, 200, 100);
  form->HandleNeeded();
  // The plain scroll box is the control case: it must scroll, or the unmoved position of the other
  // would prove nothing.
  for (bool own : {false, true}) {
    TScrollBox* box = own ? new TZervaScrollBox(form.get()) : new TScrollBox(form.get());  // owned by the form
    box->SetParent(form.get());
    box->SetBounds(0, 0, 200, 100);
    auto* far = new TCustomControl(box);
    far->SetParent(box);
    // The child's top is at 400 in a box 100 high, so it can only come into view by scrolling.
    far->SetBounds(0, 400, 50, 20);
    box->UpdateScrollRanges();
    box->AutoScrollInView(far);
    EXPECT_EQ(box->ScrollPos().y == 0, own);
  }
  // The form goes first, taking both boxes and their children with it, so the reset finds no
  // window of this test.
  form.reset();
  headless::reset();
}

TEST(ZervaRegisterTest, PaletteAndConditionClasses) {
  Zervacube::Register();
  std::vector<std::string> page;
  for (TMetaClass* c : GetPageComponents("Zerva Cube")) page.emplace_back(c->ClassName());
  // The whole list is compared, so an added, missing or reordered component fails.
  EXPECT_EQ(page, (std::vector<std::string>{"TZervaCube", "TZervaSlice", "TZervaGrid", "TZervaScrollBox",
                                            "TZervaStyleHolder", "TZervaStylesheet"}));
  for (const char* name : {"TTrueCondition", "TFalseCondition", "TRankCondition", "TCellTypeCondition",
                           "TComparatorCondition", "TRangeCondition", "TFormulaCondition"}) {
    // These classes must be found by name although they sit on no palette page.
    TMetaClass* c = GetClass(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(GetComponentPage(c), "") << name << " has no palette button";
  }
}

}  // namespace
