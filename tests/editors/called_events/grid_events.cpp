// The events of the pivot grid, fired by the input or the call that fires
// them on a grid showing a small cube: the control events through the grid's
// own parts (a data cell, the unused part of the data area, its surface),
// clicks on data cells, header cells, fact headings and dimension titles, a
// title dragged onto another, the open-filter buttons of a title and of the
// facts list, the dimension menu's search, and a header's +/- button, which
// collapses a level (with Ctrl through the dimension, which tells the view's
// OnActionWait). Each row checks that a grid still there paints what its
// view shows. The cube (dimensions A, B, C; facts S = sum of V and D = S * 2)
// is read from a data set; its slice has A and C vertical and B horizontal;
// the grid, on a shown form, shows S and D.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "called_events.h"
#include "grid_points.h"
#include "sample_cube.h"
#include "components/cube/zerva_cube.h"
#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/pivot_grid/grid_data_area.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/zerva_slice.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/edit.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/menus.h"
#include "platform/controls/panels.h"
#include "platform/controls/win_const.h"
#include "tests/components/grid/pivot_grid/painted_cells.h"

namespace called_events::grid {
namespace {

// The objects of the row that runs, made by its set-up and read by its
// firing (before the handler runs).
struct Parts {
  TForm* form = nullptr;
  TZervaSlice* slice = nullptr;
  TZervaGrid* grid = nullptr;
};
Parts parts;

// The scene of every row of the grid: the records, the cube, its slice and
// a form with the grid (each a root of the scene, so that freeing one frees
// no other), the grid's view active.
void set_up_grid(Scene& scene) {
  auto* records = scene.root(new TComponent(nullptr));
  auto* cube = scene.root(make_cube(nullptr, make_records(records)));
  cube->set_active(true);
  auto* slice = scene.root(new TZervaSlice(nullptr, cube));
  slice->get_dims()->Add("A", da_vertical, -1);
  slice->get_dims()->Add("C", da_vertical, -1);
  slice->get_dims()->Add("B", da_horizontal, -1);
  auto* form = scene.root(new TForm(nullptr));
  form->SetBounds(100, 100, 560, 380);
  auto* grid = new TZervaGrid(form);
  grid->SetParent(form);
  grid->SetBounds(0, 0, 540, 340);
  TGridView* view = grid->get_view();
  view->set_slice(slice);
  view->get_facts()->Add("S", "")->set_visible(true);
  view->get_facts()->Add("D", "")->set_visible(true);
  form->Show();
  grid->set_active(true);
  painted_cells::pump();
  scene.watch(grid);
  scene.sender = grid;
  parts = Parts{form, slice, grid};
  scene.checks.push_back([grid, form](Scene& s) {
    if (s.alive(grid)) painted_cells::expect_grid_shows_view(grid, form, "after the row");
  });
}

void set_up(Scene& scene, TMetaClass*) { set_up_grid(scene); }

TZervaGrid* grid() { return parts.grid; }
TPoint find(int frame, TGridAreaKind kind) { return grid_points::find(grid(), frame, kind); }
TPoint data_cell(int col, int row) { return grid_points::data_cell(grid(), col, row); }
TPoint unused_data_area() { return grid_points::unused_data_area(grid()); }
TPoint grid_surface() { return grid_points::grid_surface(grid()); }
TDimFilterItem* title(const char* dim) { return grid_points::title(grid(), dim); }
TPoint on_title(const char* dim) { return grid_points::on_title(grid(), dim); }
using grid_points::middle_of;

// A press on the grid's surface that starts the grid's own drag, moved and
// released.
void drag_grid() {
  grid()->SetDragMode(dmAutomatic);
  const TPoint p = grid_surface();
  headless::mouse_down(p);
  headless::mouse_move({p.x - 8, p.y + 8});
  headless::mouse_up({p.x - 8, p.y + 8});
}

// A panel of the form dragged onto the grid's surface and dropped there.
void drag_onto_grid() {
  auto* source = new TPanel(parts.form);
  source->SetParent(parts.form);
  source->SetBounds(10, 345, 60, 20);
  source->SetDragMode(dmAutomatic);
  const TPoint from = headless::screen_point(source, 5, 5);
  const TPoint to = grid_surface();
  headless::mouse_down(from);
  headless::mouse_move({from.x + 8, from.y - 8});
  headless::mouse_move(to);
  headless::mouse_move({to.x + 1, to.y});
  headless::mouse_up({to.x + 1, to.y});
}

// An edit of the form that takes the focus away from the grid.
TWinControl* other() {
  auto* edit = new TEdit(parts.form);
  edit->SetParent(parts.form);
  edit->SetBounds(300, 345, 60, 20);
  return edit;
}

void focus_data_area() { grid()->data_area()->SetFocus(); }

void drag_title() { grid_points::drag_title(grid(), "A", "B"); }

// The +/- button of the first vertical header cell, with Ctrl: the whole
// level collapses through its dimension.
void collapse_level() { grid_points::click_header_button(grid(), true); }

// The right edge of vertical title A dragged 10 pixels to the right: the
// title takes the new width and the grid lays out again.
void resize_title() { grid_points::drag_title_edge(grid(), "A", 10); }

// The dimension menu over title A, its search item chosen.
void choose_search() {
  headless::set_popup_handler([](TComponent* menu, TPoint) -> TComponent* {
    TMenuItem* items = static_cast<TPopupMenu*>(menu)->Items();
    for (int i = 0; i < items->Count(); ++i)
      if (items->Items(i)->Tag() == 2438) return items->Items(i);
    return nullptr;
  });
  headless::set_modal_handler([](TWinControl*) { return mrCancel; });
  headless::click(on_title("A"), mbRight);
}

Firer by_input(const char* event, std::function<void(Scene&)> fire) {
  return Firer{TZervaGrid::StaticClass(), event, set_up, std::move(fire), true};
}
Firer by_call(const char* event, std::function<void(Scene&)> fire) {
  return Firer{TZervaGrid::StaticClass(), event, set_up, std::move(fire), false};
}

const Firers grid_firers({
    // The control events, where the grid takes them.
    by_input("OnClick", [](Scene&) { headless::click(unused_data_area()); }),
    by_input("OnDblClick", [](Scene&) { headless::double_click(unused_data_area()); }),
    by_input("OnMouseDown", [](Scene&) { headless::click(data_cell(1, 1)); }),
    by_input("OnMouseUp", [](Scene&) { headless::click(data_cell(1, 1)); }),
    by_input("OnMouseMove",
             [](Scene&) {
               const TPoint p = data_cell(1, 1);
               headless::mouse_move(p);
               headless::mouse_move({p.x + 1, p.y + 1});
             }),
    by_call("OnResize", [](Scene&) { grid()->SetBounds(0, 0, 500, 320); }),
    by_input("OnStartDrag", [](Scene&) { drag_grid(); }),
    by_input("OnEndDrag", [](Scene&) { drag_grid(); }),
    by_input("OnDragOver", [](Scene&) { drag_onto_grid(); }),
    by_input("OnDragDrop",
             [](Scene&) {
               grid()->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool& accept) { accept = true; };
               drag_onto_grid();
             }),
    // Focus taken by a click into the data area, and given to an edit of
    // the form.
    by_input("OnEnter",
             [](Scene&) {
               other()->SetFocus();
               headless::click(data_cell(1, 1));
             }),
    by_call("OnExit",
            [](Scene&) {
              TWinControl* away = other();
              focus_data_area();
              away->SetFocus();
            }),
    by_input("OnKeyDown",
             [](Scene&) {
               focus_data_area();
               headless::press_key(VK_DOWN);
             }),
    by_input("OnKeyPress",
             [](Scene&) {
               focus_data_area();
               headless::press_key('A');
             }),
    by_input("OnKeyUp",
             [](Scene&) {
               focus_data_area();
               headless::press_key(VK_DOWN);
             }),
    // The grid's own.
    by_input("OnFactCellEnter", [](Scene&) { headless::click(data_cell(1, 1)); }),
    by_input("OnFactCellClick", [](Scene&) { headless::click(data_cell(1, 1)); }),
    by_input("OnFactCellDblClick", [](Scene&) { headless::double_click(data_cell(1, 1)); }),
    by_input("OnDimValueClick", [](Scene&) { headless::click(find(gfVertCells, gakDimCell)); }),
    by_input("OnDimValueDblClick", [](Scene&) { headless::double_click(find(gfVertCells, gakDimCell)); }),
    by_input("OnFactHeadingClick", [](Scene&) { headless::click(find(gfFactsHeading, gakFactTitle)); }),
    by_input("OnFactHeadingDblClick", [](Scene&) { headless::double_click(find(gfFactsHeading, gakFactTitle)); }),
    by_input("OnDimTitleClick", [](Scene&) { headless::click(on_title("A")); }),
    by_input("OnDimTitleDblClick", [](Scene&) { headless::double_click(on_title("A")); }),
    by_input("OnMoveDimension", [](Scene&) { drag_title(); }),
    by_input("OnLayoutChanged", [](Scene&) { resize_title(); }),
    by_input("OnActionWait", [](Scene&) { collapse_level(); }),
    by_input("OnBeforeOpenFilter", [](Scene&) { headless::click(middle_of(title("A")->open_filter_btn())); }),
    by_input("OnBeforeOpenFacts",
             [](Scene&) { headless::click(middle_of(grid()->facts_list()->open_filter_btn())); }),
    by_input("OnBeforeOpenSearchForm", [](Scene&) { choose_search(); }),
});

// The view's OnActionWait told that a collapse starts: the row's sender is
// the grid's view, so that the handler frees the view (FreeSender), the
// grid (FreeOwner) or what the view rests on.
const Firers view_firers({
    Firer{TGridView::StaticClass(), "OnActionWait",
          [](Scene& scene, TMetaClass*) {
            set_up_grid(scene);
            scene.sender = grid()->get_view();
          },
          [](Scene&) { collapse_level(); }, true, false,
          [](Scene& scene, std::function<void()> handler) {
            static_cast<TGridView*>(scene.sender)->OnActionWait =
                [handler](TObject*, TWaitActionType, bool) { handler(); };
          }},
});

}  // namespace
}  // namespace called_events::grid
