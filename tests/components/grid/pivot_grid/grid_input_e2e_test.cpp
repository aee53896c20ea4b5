// The pivot grid over the bundled sample, driven by synthetic input only:
// dragging Product to the columns, collapsing a region with its header
// button, filtering a salesman out through the title's value list, and
// searching a salesman through the dimension menu's search dialog. After
// each step every cell equals the sums of the sample file, and a picture of
// the grid is written (with ZERVA_GRID_SHOTS=<folder> it is kept there).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "components/grid/pivot_grid/dim_value_search.h"
#include "components/grid/filter/drop_down_filter_list.h"
#include "components/grid/filter/filter_list.h"
#include "components/grid/filter/filter_buttons.h"
#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/pivot_grid/grid_search_form.h"
#include "components/views/slice_dims.h"
#include "png_picture.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/menus.h"
#include "platform/controls/snapshot.h"
#include "platform/controls/win_const.h"
#include "sample_grid.h"

namespace {

class GridInputE2E : public SampleGridTest {
 protected:
  // Paints the grid into a picture and checks that it was written.
  void shot(const char* name) {
    pump();
    const std::string path = ::testing::TempDir() + name;
    SnapshotPng(grid, path.c_str());
    TPngPicture picture;
    ASSERT_TRUE(ReadPng(path, picture)) << name;
    EXPECT_EQ(picture.width, grid->Width());
    if (const char* folder = std::getenv("ZERVA_GRID_SHOTS"))
      std::filesystem::copy_file(path, std::filesystem::path(folder) / name,
                                 std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(path);
  }
  TSliceDim* slice_dim(const char* name) { return static_cast<TSliceDim*>(slice->get_dims()->Find(name, true)); }
  // A point of the vertical header whose press toggles the member of
  // section at level.
  TPoint header_button(int section, int level) {
    const TRect cells = grid->frames()[gfVertCells];
    for (int y = cells.Top; y < cells.Bottom; ++y)
      for (int x = cells.Left; x < cells.Right; ++x) {
        TGridAxisCellInfo info;
        if (grid->CalcGridState({x, y}, info) == gsButton && info.cell == section && info.level == level)
          return {x + 2, y + 2};
      }
    ADD_FAILURE() << "no button for section " << section << " level " << level;
    return {0, 0};
  }
};

TEST_F(GridInputE2E, DriveTheSampleGridWithTheMouseAndKeys) {
  shot("e2e_0_start.png");
  expect_cells_match_the_file();

  // 1. Product, outside, dragged onto the right half of the Year title.
  TDimFilterItem* product = title("Product");
  TDimFilterItem* year = title("Year");
  const TPoint drop = headless::screen_point(year, year->Width() - 4, year->Height() / 2);
  headless::mouse_down(headless::screen_point(product, 8, product->Height() / 2));
  headless::mouse_move(headless::screen_point(product, 14, product->Height() / 2));
  headless::mouse_move(drop);
  headless::mouse_up(drop);
  pump();
  EXPECT_EQ(slice_dim("Product")->get_axis(), da_horizontal);
  EXPECT_EQ(slice_dim("Product")->get_position(), 1);
  EXPECT_EQ(member(da_horizontal, 0, 1), "Apples");
  expect_cells_match_the_file();
  shot("e2e_1_product_to_columns.png");

  // 2. The minus button of East collapses East alone.
  headless::click(headless::screen_point(grid, header_button(0, 0).x, header_button(0, 0).y));
  pump();
  EXPECT_EQ(member(da_vertical, 0, 0), "East");
  EXPECT_EQ(member(da_vertical, 1, 0), "North");
  EXPECT_EQ(member(da_vertical, 1, 1), "Ada");
  expect_cells_match_the_file();
  shot("e2e_2_east_collapsed.png");

  // 3. Ada unchecked in the Salesman title's value list, OK with Enter.
  TDimFilterItem* salesman = title("Salesman");
  headless::click(headless::screen_point(salesman->open_filter_btn(), 3, 3));
  pump();
  TDropDownFilterList* list = salesman->filter_list();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->Visible());
  ASSERT_EQ(list->Value(0), "Ada");
  filter_list_t* values = list->filter_list();
  headless::click(headless::screen_point(values, 3, 3));
  pump();
  if (list->Checked(0)) headless::click(headless::screen_point(values, 3, 3));
  pump();
  EXPECT_FALSE(list->Checked(0));
  headless::press_key(VK_RETURN);
  pump();
  EXPECT_TRUE(slice_dim("Salesman")->HasFilter());
  TViewAxis* rows = grid->get_view()->get_vertical_axis();
  std::vector<int> hanas;  // the rows of Hana, in order
  for (int s = 0; s < rows->get_length(); ++s) {
    if (TViewAxisSection(rows, s).get_drill_down_level() < 1) continue;
    EXPECT_NE(member(da_vertical, s, 1), "Ada");
    if (member(da_vertical, s, 1) == "Hana") hanas.push_back(s);
  }
  ASSERT_GE(hanas.size(), 2u);
  const auto without_ada = [](const SampleRecord& r) { return r.salesman != "Ada"; };
  expect_cells_match_the_file(without_ada);
  shot("e2e_3_ada_filtered.png");

  // 4. Search "han" through the menu of the Salesman title: the current
  // cell moves to the first Hana row, then on to the next.
  int searched = 0;
  headless::set_modal_handler([&](TWinControl* window) {
    auto* dialog = dynamic_cast<TfrmGridSearchDimValue*>(window);
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return mrCancel;
    dialog->edWildcard->SetFocus();
    headless::type_text("han");
    headless::click(headless::screen_point(dialog->btnSearch, 5, 5));
    EXPECT_EQ(grid->get_axis(da_vertical)->get_current_cell(), hanas[0]);
    headless::click(headless::screen_point(dialog->btnSearch, 5, 5));
    ++searched;
    return mrCancel;
  });
  headless::set_popup_handler([&](TComponent* menu, TPoint) -> TComponent* {
    return static_cast<TPopupMenu*>(menu)->Items()->Items(10);  // "Search"
  });
  headless::click(headless::screen_point(salesman, 20, 5), mbRight);
  pump();
  EXPECT_EQ(searched, 1);
  EXPECT_EQ(grid->get_axis(da_vertical)->get_current_cell(), hanas[1]);
  EXPECT_EQ(grid->get_current_cell().row(), hanas[1]);
  expect_cells_match_the_file(without_ada);
  shot("e2e_4_hana_found.png");
  headless::reset_dialogs();
}

}  // namespace
