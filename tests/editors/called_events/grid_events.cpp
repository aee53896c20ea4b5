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
const TFrameRects& frames() { return grid()->CalcFrames(); }
TPoint at(int x, int y) { return headless::screen_point(grid(), x, y); }
TPoint middle_of(TControl* control) {
  return headless::screen_point(control, control->Width() / 2, control->Height() / 2);
}

// A grid point of frame where the grid shows kind (and no button or sizing
// edge), or where it shows state.
TPoint find(int frame, TGridAreaKind kind) {
  const TRect r = frames()[frame];
  for (int y = r.Top + 2; y < r.Bottom; y += 3)
    for (int x = r.Left + 2; x < r.Right; x += 3)
      if (TGridArea(grid(), x, y).kind() == kind && grid()->CalcGridState({x, y}) == gsNone) return at(x, y);
  ADD_FAILURE() << "no area of kind " << int(kind) << " in frame " << frame;
  return at(0, 0);
}
TPoint find(int frame, TGridState state) {
  const TRect r = frames()[frame];
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (grid()->CalcGridState({x, y}) == state) return at(x + 1, y + 1);
  ADD_FAILURE() << "no point of state " << int(state) << " in frame " << frame;
  return at(0, 0);
}

// The middle of data cell (col, row).
TPoint data_cell(int col, int row) {
  const TRect r = grid()->GetCellRect(col, row);
  return at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}
// The data area below the last row: no cell.
TPoint unused_data_area() {
  const TRect cells = frames()[gfDataCells];
  const TRect area = frames()[gfDataArea];
  EXPECT_LT(cells.Bottom + 10, area.Bottom) << "the data area has no room below its rows";
  return at(cells.Left + 10, cells.Bottom + 6);
}
// The outside bar right of the facts list: the grid's own surface.
TPoint grid_surface() {
  const TRect bar = frames()[gfOutsideBar];
  return at(bar.Right - 10, bar.Top + 4);
}

TDimFilterItem* title(const char* dim) {
  return static_cast<TGridDim*>(grid()->get_view()->get_dims()->Find(dim, true))->get_control();
}
// A point of the title of dim where no button of it lies.
TPoint on_title(const char* dim) {
  TDimFilterItem* item = title(dim);
  TWinControl* parent = item->Parent();
  for (int x = 2; x < item->Width() - 2; x += 2) {
    const TPoint p = headless::screen_point(item, x, item->Height() / 2);
    if (parent->ControlAtPos(parent->ScreenToClient(p), false) == item) return p;
  }
  ADD_FAILURE() << "title " << dim << " lies under its buttons";
  return headless::screen_point(item, 0, 0);
}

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

// Title A dragged onto the right half of title B.
void drag_title() {
  const TPoint from = on_title("A");
  TDimFilterItem* target = title("B");
  const TPoint to = headless::screen_point(target, target->Width() - 4, target->Height() / 2);
  headless::mouse_down(from);
  headless::mouse_move({from.x + 6, from.y});
  headless::mouse_move(to);
  headless::mouse_up(to);
}

// The +/- button of the first vertical header cell, with Ctrl: the whole
// level collapses through its dimension.
void collapse_level() {
  const TPoint button = find(gfVertCells, gsButton);
  headless::key_down(VK_CONTROL);
  headless::click(button);
  headless::key_up(VK_CONTROL);
}

// The right edge of vertical title A dragged 10 pixels to the right: the
// title takes the new width and the grid lays out again.
void resize_title() {
  TDimFilterItem* item = title("A");
  const int y = item->Top() + item->Height() / 2;
  TPoint edge{-1, y};
  for (int x = item->Left() + item->Width() - 3; x <= item->Left() + item->Width() + 3 && edge.x < 0; ++x)
    if (grid()->CalcGridState({x, y}) == gsSizing) edge.x = x;
  ASSERT_GE(edge.x, 0) << "no sizing edge at the right of title A";
  headless::mouse_down(at(edge.x, y));
  headless::mouse_move(at(edge.x + 10, y));
  headless::mouse_up(at(edge.x + 10, y));
}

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
