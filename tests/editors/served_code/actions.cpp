#include "actions.h"

#include "actions_editors.h"
#include "actions_preview.h"
#include "actions_controls.h"

#include "tests/editors/called_events/grid_points.h"
#include "components/grid/filter/drop_down_filter_list.h"
#include "components/grid/filter/filter_list.h"
#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/grid_data_area.h"
#include "components/views/dims_filter.h"
#include "platform/chart/chart_renderer.h"
#include "platform/controls/dialog_hooks.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/menus.h"
#include "platform/controls/win_const.h"
#include "platform/controls/window_system.h"
#include "platform/graphics/bitmap.h"

namespace served_code {
namespace doing {
namespace {

using grid_points::data_cell;
using grid_points::find;
using grid_points::middle_of;
using grid_points::on_title;
using grid_points::title;

// ---- input

// Opens the drop-down list of the title of dim, changes the check of its
// first value and presses OK: the slice applies the filter. Each step
// needs what the one before left.
void title_list_ok(Scene& s) {
  TDimFilterItem* item = title(s.grid, "A");
  const TGoingFlag item_went(item);
  headless::click(middle_of(item->open_filter_btn()));
  if (item_went.going() || !item->filter_list()) return;
  TDropDownFilterList* list = item->filter_list();
  const TGoingFlag list_went(list);
  headless::click(headless::screen_point(list->filter_list(), 3, 3));
  if (!list_went.going() && list->button(5)) headless::click(middle_of(list->button(5)));
}

// Opens the facts list, unchecks its first fact and presses OK.
void facts_list_ok(Scene& s) {
  TFactsListControl* facts = s.grid->facts_list();
  const TGoingFlag facts_went(facts);
  headless::click(middle_of(facts->open_filter_btn()));
  if (facts_went.going() || !facts->filter_list()) return;
  TDropDownFilterList* list = facts->filter_list();
  const TGoingFlag list_went(list);
  headless::click(headless::screen_point(list->filter_list(), 3, 3));
  if (!list_went.going() && list->button(5)) headless::click(middle_of(list->button(5)));
}

// Item tag of the dimension menu, chosen over the title of dim.
std::function<void(Scene&)> menu_item(int tag, const char* dim) {
  return [tag, dim](Scene& s) {
    headless::set_popup_handler([tag, &s](TComponent* menu, TPoint) -> TComponent* {
      s.built(menu);
      TMenuItem* items = static_cast<TPopupMenu*>(menu)->Items();
      for (int i = 0; i < items->Count(); ++i)
        if (items->Items(i)->Tag() == tag) return items->Items(i);
      return nullptr;
    });
    headless::click(on_title(s.grid, dim), mbRight);
  };
}

// A key pressed in the grid's data area.
std::function<void(Scene&)> key(uint16_t vk) {
  return [vk](Scene& s) {
    s.grid->data_area()->SetFocus();
    headless::press_key(vk);
  };
}

// The mouse moved over a data cell, a title and the chart.
void hover(Scene& s) {
  const TPoint cell = data_cell(s.grid, 1, 1);
  const TPoint over_title = on_title(s.grid, "B");
  const TPoint over_chart = middle_of(s.chart);
  for (const TPoint p : {cell, TPoint{cell.x + 1, cell.y}, over_title, over_chart}) headless::mouse_move(p);
}

// Everything on the form painted again.
void paint(Scene& s) {
  s.form->Invalidate();
  s.grid->Invalidate();
  s.grid->data_area()->Invalidate();
  s.chart->Invalidate();
  PaintInvalidWindows();
}

// ---- operations the application calls

void close_cube(Scene& s) { s.cube->set_active(false); }
void close_records(Scene& s) {
  close_cube(s);
  if (s.records->Active()) s.records->Close();
}

TViewFact* fact_s(TZervaView* view) { return view->get_facts()->Find("S", true); }

std::function<void(Scene&)> export_grid(TOLAPReportType type, const char* ext) {
  return [type, ext](Scene& s) { s.grid->Report(s.temp_file(ext).c_str(), "", type); };
}

void filter_apply(Scene& s) {
  TDimsFilter* filter = s.slice->GetDimensionsFilter();
  filter->FilterValue(s.cube->get_dims()->Find("A", true), Variant(std::string("a1")), true);
  filter->Apply();
}

// The application's button shows the dialog modally. ShowModal, an
// operation the application calls, may end with the library's error, which
// the application takes: out of its handler, the error would be its own.
void button_shows_dialog(Scene& s) {
  s.button->OnClick = TNotifyEvent([scene = &s](TObject*) {
    if (!scene->alive(scene->dialog)) return;
    try {
      scene->dialog->ShowModal();
    } catch (const Exception&) {
    }
  });
}

void draw_chart(Scene& s) {
  TBitmap picture;
  picture.SetSize(200, 160);
  DrawChart(s.chart, picture.Canvas(), Rect(0, 0, 200, 160));
}

// base, then each list of more.
std::vector<Action> joined(std::vector<Action> base, std::initializer_list<std::vector<Action>> more) {
  for (const std::vector<Action>& list : more) base.insert(base.end(), list.begin(), list.end());
  return base;
}

Action input(const char* name, std::function<void(Scene&)> run) { return {name, true, std::move(run)}; }
Action call(const char* name, std::function<std::vector<const TObject*>(Scene&)> serves,
            std::function<void(Scene&)> run, std::function<void(Scene&)> set_up = nullptr) {
  return {name, false, std::move(run), std::move(set_up), std::move(serves)};
}

// What an operation serves: the scene's parts still there.
template <class... Parts>
std::function<std::vector<const TObject*>(Scene&)> on(Parts* Scene::*... parts) {
  return [parts...](Scene& s) { return std::vector<const TObject*>{(s.alive(s.*parts) ? s.*parts : nullptr)...}; };
}

// The grid's view, while the grid shows the one the scene made.
TZervaView* grid_view(Scene& s) {
  TZervaView* view = s.alive(s.grid) ? s.grid->get_view() : nullptr;
  return view && s.alive(view) ? view : nullptr;
}
// The grid's view and its fact S, which a sort of it is by.
std::vector<const TObject*> on_grid_view_fact_s(Scene& s) {
  TZervaView* view = grid_view(s);
  return {view, view ? view->get_facts()->Find("S", false) : nullptr};
}

// Dimension A of the cube (with the cube), of the slice (with the slice)
// and of the grid's view (with the view): what an operation on it serves.
std::vector<const TObject*> on_cube_dim(Scene& s) {
  if (!s.alive(s.cube)) return {nullptr};
  return {s.cube->get_dims()->Find("A", false), s.cube};
}
std::vector<const TObject*> on_slice_dim(Scene& s) {
  if (!s.alive(s.slice)) return {};
  return {s.slice, s.slice->get_dims()->Find("A", false)};
}
std::vector<const TObject*> on_grid_view_dim(Scene& s) {
  TZervaView* view = grid_view(s);
  if (!view) return {};
  return {view, view->get_dims()->Find("A", false)};
}

std::vector<Action> with_list_actions(std::vector<Action> actions) {
  AddListActions(actions);
  return actions;
}

}  // namespace
}  // namespace doing

const std::vector<Action>& Actions() {
  using namespace doing;
  static const std::vector<Action> actions = with_list_actions(joined({
      // Input.
      input("click_data_cell", [](Scene& s) { headless::click(data_cell(s.grid, 1, 1)); }),
      input("double_click_data_cell", [](Scene& s) { headless::double_click(data_cell(s.grid, 1, 1)); }),
      // On a grid taller than its rows (it scrolls in the other actions).
      {"click_unused_data_area", true, [](Scene& s) { headless::click(grid_points::unused_data_area(s.grid)); },
       [](Scene& s) { s.grid->SetBounds(0, 0, 540, 520); }},
      input("click_header_cell", [](Scene& s) { headless::click(find(s.grid, gfVertCells, gakDimCell)); }),
      input("double_click_header_cell",
            [](Scene& s) { headless::double_click(find(s.grid, gfVertCells, gakDimCell)); }),
      input("click_fact_heading", [](Scene& s) { headless::click(find(s.grid, gfFactsHeading, gakFactTitle)); }),
      input("click_title", [](Scene& s) { headless::click(on_title(s.grid, "A")); }),
      input("double_click_title", [](Scene& s) { headless::double_click(on_title(s.grid, "A")); }),
      input("title_list_ok", title_list_ok),
      input("facts_list_ok", facts_list_ok),
      input("drag_title", [](Scene& s) { grid_points::drag_title(s.grid, "A", "B"); }),
      input("drag_title_edge", [](Scene& s) { grid_points::drag_title_edge(s.grid, "A", 10); }),
      input("header_button", [](Scene& s) { grid_points::click_header_button(s.grid, false); }),
      input("header_button_ctrl", [](Scene& s) { grid_points::click_header_button(s.grid, true); }),
      input("menu_descending", menu_item(2431, "A")),
      input("menu_totals", menu_item(2432, "A")),
      input("menu_collapse", menu_item(2433, "A")),
      input("menu_expand", menu_item(2434, "A")),
      input("menu_to_vertical", menu_item(2435, "B")),
      input("menu_to_horizontal", menu_item(2436, "A")),
      input("menu_outside", menu_item(2437, "A")),
      input("menu_search", menu_item(2438, "A")),
      input("key_down", key(VK_DOWN)),
      input("key_page_down", key(VK_NEXT)),
      input("key_char", key('A')),
      input("hover", hover),
      input("wheel",
            [](Scene& s) {
              headless::mouse_move(data_cell(s.grid, 1, 1));
              headless::wheel(-WHEEL_DELTA);
            }),
      input("click_chart", [](Scene& s) { headless::click(middle_of(s.chart)); }),
      input("paint", paint),
      input("timer_tick", [](Scene&) { headless::advance_clock(Scene::kTimerInterval); }),
      input("close_box", [](Scene& s) { SendMessage(s.form->Handle(), WM_CLOSE, 0, 0); }),
      {"button_shows_dialog", true, [](Scene& s) { headless::click(middle_of(s.button)); }, button_shows_dialog},
      // Operations. What each serves: the component it is called on; an
      // opening of the cube also the source and records it reads; Print
      // also the grid it prints.
      call("open_cube", on(&Scene::cube, &Scene::source, &Scene::records),
           [](Scene& s) { s.cube->set_active(true); }, close_cube),
      call("close_cube", on(&Scene::cube), close_cube),
      call("open_slice", on(&Scene::slice), [](Scene& s) { s.slice->set_active(true); },
           [](Scene& s) { s.slice->set_active(false); }),
      call("open_view", on(&Scene::view), [](Scene& s) { s.view->set_active(true); },
           [](Scene& s) { s.view->set_active(false); }),
      call("open_grid", on(&Scene::grid, &Scene::source, &Scene::records),
           [](Scene& s) { s.grid->set_active(true); }, close_cube),
      call("open_chart", on(&Scene::chart, &Scene::source, &Scene::records),
           [](Scene& s) { s.chart->set_active(true); }, close_cube),
      call("open_records", on(&Scene::records), [](Scene& s) { s.records->Open(); }, close_records),
      call("open_cube_on_closed_records", on(&Scene::cube, &Scene::source, &Scene::records),
           [](Scene& s) { s.cube->set_active(true); }, close_records),
      // The grid measures its columns again with the application's texts.
      call("map_dimension", on_cube_dim,
           [](Scene& s) { s.cube->get_dims()->Find("A", true)->set_mapping_type(dmt_user); },
           [](Scene& s) { s.cube->get_dims()->Find("A", true)->set_mapping_type(dmt_none); }),
      call("sort_grid_view", on_grid_view_fact_s,
           [](Scene& s) { s.grid->get_view()->SortByFact(fact_s(s.grid->get_view()), da_vertical, 0); }),
      call("sort_view", on(&Scene::view), [](Scene& s) { s.view->SortByFact(fact_s(s.view), da_vertical, 0); }),
      call("filter_apply", on(&Scene::slice), filter_apply),
      call("rotate", on_slice_dim, [](Scene& s) { s.slice->get_dims()->Find("A", true)->MoveTo(da_horizontal, -1); }),
      call("collapse", on_grid_view_dim,
           [](Scene& s) { s.grid->get_view()->get_dims()->Find("A", true)->Collapse(true, false); }),
      call("export_csv", on(&Scene::grid), export_grid(rtCSV, "csv")),
      call("export_html", on(&Scene::grid), export_grid(rtHTML, "html")),
      call("export_text", on(&Scene::grid), export_grid(rtText, "txt")),
      call("export_spreadsheet", on(&Scene::grid), export_grid(rtXLS, "xls")),
      call("print_preview", on(&Scene::print, &Scene::grid), [](Scene& s) { s.print->Print(); }),
      call("print_to_printer", on(&Scene::print, &Scene::grid), [](Scene& s) { s.print->Print(); },
           [](Scene& s) { s.print->set_show_preview(false); }),
      call("show_modal_dialog", on(&Scene::dialog), [](Scene& s) { s.dialog->ShowModal(); }),
      call("editor_ok", on(&Scene::editor), [](Scene& s) { s.editor->Execute(); }),
      call("show_statistic", on(&Scene::grid), [](Scene& s) { s.grid->ShowStatistic(); }),
      call("draw_chart", on(&Scene::chart), draw_chart),
  }, {
      EditorActions(),
      PreviewActions(),
      ControlActions(),
  }));
  return actions;
}

}  // namespace served_code
