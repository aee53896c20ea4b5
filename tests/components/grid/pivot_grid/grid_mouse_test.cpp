// The pivot grid's mouse and keys over the sample: resizing a fact column
// and a vertical title by their edges, the header buttons with and without
// Ctrl, clicks into the grid's events, and keys of the data area.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/pivot_grid/grid_data_area.h"
#include "components/views/dims_filter.h"
#include "components/views/slice_dims.h"
#include "components/views/view_cell.h"
#include "painted_cells.h"
#include "platform/controls/edit.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"
#include "sample_grid.h"

namespace {

class GridMouseTest : public SampleGridTest {
 protected:
  TPoint at(int x, int y) const { return headless::screen_point(grid, x, y); }
  const TFrameRects& frames() const { return grid->CalcFrames(); }
  // A grid of Sales over the slice on host, which is shown, the grid active.
  TZervaGrid* show_grid(TForm* host) {
    auto* shown = new TZervaGrid(host);
    shown->SetParent(host);
    shown->SetBounds(0, 0, 760, 560);
    shown->get_view()->set_slice(slice.get());
    shown->get_view()->get_facts()->Add("Sales", "")->set_visible(true);
    host->Show();
    shown->set_active(true);
    return shown;
  }
  // The boundary of grid column 0 (its grid line, the column's last pixel)
  // and a height in the column header.
  int edge() const {
    return frames()[gfDataCells].Left + grid->get_axis(da_horizontal)->GetCellSize(0) - 1;
  }
  int header_y() const { return frames()[gfHorzCells].Bottom - 4; }
  TGridFact* fact() const { return grid->GetFactAtNdx(0); }
  // The grid point of a vertical header cell.
  TPoint header_cell(int section, int level) const {
    TGridAxis* v = grid->get_axis(da_vertical);
    int x = frames()[gfVertCells].Left + 20;
    for (int l = 0; l < level; ++l) x += v->GetLevelSize(l);
    return {x, frames()[gfVertCells].Top + v->GetDistance(v->first_cell(), section) + 8};
  }
  // The grid point of the +/- button of the first vertical header cell.
  TPoint first_button() const {
    TGridAxisCellInfo info;
    for (int y = frames()[gfVertCells].Top; y < frames()[gfVertCells].Top + 20; ++y)
      for (int x = frames()[gfVertCells].Left; x < frames()[gfVertCells].Left + 20; ++x)
        if (grid->CalcGridState({x, y}, info) == gsButton && info.cell == 0) return {x + 1, y + 1};
    ADD_FAILURE() << "no button in the first header cell";
    return {-1, -1};
  }
  void ctrl_click(TPoint p) {
    headless::key_down(VK_CONTROL);
    headless::click(at(p.x, p.y));
    headless::key_up(VK_CONTROL);
  }
};

TEST_F(GridMouseTest, SizingZoneOfAColumnEdge) {
  const struct {
    int dx;
    bool sizing;
  } cases[] = {{-1, true}, {-3, false}, {2, true}, {3, false}, {0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dx);
    EXPECT_EQ(grid->CalcGridState({edge() + c.dx, header_y()}) == gsSizing, c.sizing);
    headless::mouse_move(at(edge() + c.dx, header_y()));
    EXPECT_EQ(GetCurrentCursor() == crHSplit, c.sizing);
  }
}

TEST_F(GridMouseTest, DraggingAColumnEdgeSetsWidthAndMinimum) {
  const int start = frames()[gfDataCells].Left;
  const auto drag_edge_to = [&](int x) {
    headless::mouse_down(at(edge() - 1, header_y()));
    EXPECT_TRUE(grid->is_sizing());
    headless::mouse_move(at(x, header_y()));
    EXPECT_EQ(GetCurrentCursor(), crHSplit);
    headless::mouse_up(at(x, header_y()));
    EXPECT_FALSE(grid->is_sizing());
    pump();
  };
  drag_edge_to(start + 90);
  EXPECT_EQ(fact()->get_width(), 89) << "less the grid line";
  EXPECT_EQ(fact()->get_min_width(), 89);
  EXPECT_EQ(grid->get_axis(da_horizontal)->GetCellSize(0), 90);

  // Left of the start plus the minimum: 8 pixels at least. An automatic
  // width keeps what the texts need; a fixed one takes it.
  drag_edge_to(start + 3);
  EXPECT_EQ(fact()->get_min_width(), 7);
  EXPECT_EQ(fact()->get_width(), fact()->get_estimated_width());
  fact()->set_auto_width(false);
  drag_edge_to(start + 3);
  EXPECT_EQ(fact()->get_width(), 7);
  EXPECT_EQ(fact()->get_min_width(), 7);
}

TEST_F(GridMouseTest, EscapeOrAReleaseAtTheStartChangesNothing) {
  const int width = fact()->get_width();
  headless::mouse_down(at(edge() - 1, header_y()));
  headless::mouse_move(at(edge() + 40, header_y()));
  headless::press_key(VK_ESCAPE);
  EXPECT_FALSE(grid->is_sizing());
  headless::mouse_up(at(edge() + 40, header_y()));
  EXPECT_EQ(fact()->get_width(), width);

  headless::mouse_down(at(edge() - 1, header_y()));
  headless::mouse_up(at(frames()[gfDataCells].Left, header_y()));
  EXPECT_EQ(fact()->get_width(), width);
  EXPECT_FALSE(grid->is_sizing());
}

TEST_F(GridMouseTest, DraggingAVerticalTitleEdgeGivesItsLevelAUserWidth) {
  TDimFilterItem* region = title("Region");
  const int d = region->Left() + region->Width();
  const int y = region->Top() + region->Height() / 2;
  ASSERT_EQ(grid->CalcGridState({d - 1, y}), gsSizing);
  headless::mouse_down(at(d - 1, y));
  EXPECT_TRUE(grid->is_sizing());
  headless::mouse_move(at(d + 30, y));
  headless::mouse_up(at(d + 30, y));
  EXPECT_EQ(region->user_width(), d + 30 - region->Left());
  pump();
  EXPECT_EQ(title("Region")->Width(), d + 30 - region->Left());
  EXPECT_EQ(grid->get_axis(da_vertical)->GetLevelSize(0), d + 30 - region->Left());
}

TEST_F(GridMouseTest, HeaderButtonsCollapseAMemberOrWithCtrlTheWholeLevel) {
  TViewAxis* rows = grid->get_view()->get_vertical_axis();
  const TPoint button = first_button();
  ctrl_click(button);
  pump();
  ASSERT_EQ(rows->get_length(), 5) << "four collapsed regions and the total";
  for (int s = 0; s < 4; ++s) EXPECT_TRUE(TViewAxisSection(rows, s).get_collapsed());
  expect_cells_match_the_file();

  headless::advance_clock(1000);  // not a double click
  ctrl_click(button);
  EXPECT_EQ(rows->get_length(), 37) << "expanded again";
  headless::advance_clock(1000);
  headless::click(at(button.x, button.y));
  EXPECT_EQ(rows->get_length(), 29) << "East alone";
  EXPECT_TRUE(TViewAxisSection(rows, 0).get_collapsed());
  EXPECT_FALSE(TViewAxisSection(rows, 1).get_collapsed());
}

// The grid's own OnLayoutChanged handler that changes the slice while the
// view tells the grid of a sort or of a Ctrl-click collapse: the grid lays
// out what the view shows once the handler is done, and a click where a row
// header was reaches the member the view has there, or none, never an error.
TEST_F(GridMouseTest, ALayoutHandlerThatChangesTheSliceLeavesTheGridShowingItsView) {
  const struct {
    const char* name;
    std::function<void()> change;
  } handlers[] = {
      {"filters and applies",
       [&] {
         TDimsFilter* filter = slice->GetDimensionsFilter();
         filter->FilterValue(cube->get_dims()->Find("Region", true), Variant(std::string("East")),
                             true);
         filter->Apply();
       }},
      {"moves a dimension in",
       [&] { slice->get_dims()->Find("Product", true)->set_axis(da_vertical); }},
      {"moves a dimension out",
       [&] { slice->get_dims()->Find("Salesman", true)->set_axis(da_outside); }},
  };
  const struct {
    const char* name;
    std::function<void()> make;
  } layouts[] = {
      {"a sort", [&] { grid->get_view()->SortByFact(grid->GetFactAtNdx(0), da_vertical, 0); }},
      {"a Ctrl-click collapse", [&] { ctrl_click(first_button()); }},
  };
  for (const auto& layout : layouts) {
    for (const auto& handler : handlers) {
      const std::string where = std::string(layout.name) + ", the handler " + handler.name;
      SCOPED_TRACE(where);
      TearDown();
      SetUp();
      int fired = 0;
      grid->OnLayoutChanged = TNotifyEvent([&](TObject*) {
        if (fired++ == 0) handler.change();
      });
      const TPoint row_10 = header_cell(10, 0);
      EXPECT_NO_THROW(layout.make());
      EXPECT_GE(fired, 1);
      painted_cells::expect_grid_shows_view(grid, form.get(), where);
      grid->OnDimValueClick = [&](TObject*, TViewAxisSection section, int) {
        EXPECT_LT(section.position(), grid->get_view()->get_vertical_axis()->get_length());
      };
      headless::advance_clock(1000);
      EXPECT_NO_THROW(headless::click(at(row_10.x, row_10.y)));
    }
  }
}

TEST_F(GridMouseTest, ClicksReachTheGridsEvents) {
  std::vector<std::string> seen;
  grid->OnDimValueClick = [&](TObject* sender, TViewAxisSection section, int level) {
    EXPECT_EQ(sender, grid);
    seen.push_back("value " + std::to_string(section.position()) + "/" + std::to_string(level));
  };
  grid->OnFactCellClick = [&](TObject* sender, const TGridCell& cell) {
    EXPECT_EQ(sender, grid);
    seen.push_back("cell " + std::to_string(cell.column()) + "," + std::to_string(cell.row()) + " " +
                   text(cell.column(), cell.row()));
  };
  grid->OnFactCellDblClick = [&](TObject*, const TGridCell& cell) {
    seen.push_back("double " + std::to_string(cell.column()) + "," + std::to_string(cell.row()));
  };
  const TPoint ada = header_cell(0, 1);
  headless::click(at(ada.x, ada.y));
  // The East total has no member at level 1: its deepest level is reported.
  const TPoint total = header_cell(8, 1);
  headless::click(at(total.x, total.y));
  const TRect r = grid->GetCellRect(1, 2);
  headless::click(at(r.Left + 5, r.Top + 5));
  headless::advance_clock(1000);
  headless::double_click(at(r.Left + 5, r.Top + 5));
  pump();
  EXPECT_EQ(seen, (std::vector<std::string>{"value 0/1", "value 8/0", "cell 1,2 " + text(1, 2), "cell 1,2 " + text(1, 2),
                                            "double 1,2"}));
}

// On a shown form, the first click on a data cell, while another control
// has the focus, selects the cell and fires its events: the data area that
// the click gives the focus is the form's active control.
TEST_F(GridMouseTest, OnAShownFormTheFirstClickSelectsTheCell) {
  TOwnedPtr<TForm> host(new TForm(nullptr));
  host->SetBounds(0, 0, 780, 620);
  auto* edit = new TEdit(host.get());
  edit->SetParent(host.get());
  edit->SetBounds(0, 570, 60, 20);
  TZervaGrid* shown = show_grid(host.get());
  edit->SetFocus();
  pump();
  std::vector<std::string> seen;
  shown->OnFactCellClick = [&](TObject*, const TGridCell& cell) {
    seen.push_back("cell " + std::to_string(cell.column()) + "," + std::to_string(cell.row()));
  };
  shown->OnFactCellDblClick = [&](TObject*, const TGridCell& cell) {
    seen.push_back("double " + std::to_string(cell.column()) + "," + std::to_string(cell.row()));
  };
  const TRect r = shown->GetCellRect(1, 2);
  const TPoint cell = headless::screen_point(shown, r.Left + 5, r.Top + 5);
  headless::click(cell);
  EXPECT_EQ(host->ActiveControl(), shown->data_area());
  EXPECT_EQ(shown->get_current_cell().column(), 1);
  EXPECT_EQ(shown->get_current_cell().row(), 2);
  headless::advance_clock(1000);
  headless::double_click(cell);
  pump();
  EXPECT_EQ(seen, (std::vector<std::string>{"cell 1,2", "cell 1,2", "double 1,2"}));
}

// The application clears the form's active control while the data area has
// the focus: a click on a cell still takes the focus and selects the cell.
TEST_F(GridMouseTest, AClickSelectsTheCellAfterTheActiveControlWasCleared) {
  TOwnedPtr<TForm> host(new TForm(nullptr));
  host->SetBounds(0, 0, 780, 620);
  TZervaGrid* shown = show_grid(host.get());
  shown->data_area()->SetFocus();
  pump();
  host->SetActiveControl(nullptr);
  std::vector<std::string> seen;
  shown->OnFactCellClick = [&](TObject*, const TGridCell& cell) {
    seen.push_back("cell " + std::to_string(cell.column()) + "," + std::to_string(cell.row()));
  };
  for (const int row : {2, 3}) {
    const TRect r = shown->GetCellRect(1, row);
    headless::click(headless::screen_point(shown, r.Left + 5, r.Top + 5));
    EXPECT_EQ(host->ActiveControl(), shown->data_area());
    EXPECT_EQ(shown->get_current_cell().row(), row);
    headless::advance_clock(1000);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"cell 1,2", "cell 1,3"}));
}

TEST_F(GridMouseTest, KeysOfTheDataAreaReachOnKeyDown) {
  std::vector<uint16_t> keys;
  grid->OnKeyDown = [&](TObject* sender, uint16_t& key, TShiftState) {
    EXPECT_EQ(sender, grid);
    keys.push_back(key);
  };
  grid->data_area()->SetFocus();
  pump();
  headless::press_key(VK_DOWN);
  headless::press_key(VK_RIGHT);
  EXPECT_EQ(keys, (std::vector<uint16_t>{VK_DOWN, VK_RIGHT}));
  EXPECT_EQ(grid->get_current_cell().row(), 1);
  EXPECT_EQ(grid->get_current_cell().column(), 1);
}

}  // namespace
