#include "actions.h"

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
  if (!list_went.going()) headless::click(middle_of(list->button(5)));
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
  if (!list_went.going()) headless::click(middle_of(list->button(5)));
}

// Item tag of the dimension menu, chosen over the title of dim.
std::function<void(Scene&)> menu_item(int tag, const char* dim) {
  return [tag, dim](Scene& s) {
    headless::set_popup_handler([tag](TComponent* menu, TPoint) -> TComponent* {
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

Action input(const char* name, std::function<void(Scene&)> run) { return {name, true, std::move(run)}; }
Action call(const char* name, std::function<void(Scene&)> run, std::function<void(Scene&)> set_up = nullptr) {
  return {name, false, std::move(run), std::move(set_up)};
}

}  // namespace
}  // namespace doing

const std::vector<Action>& Actions() {
  using namespace doing;
  static const std::vector<Action> actions = {
      // Input.
      input("click_data_cell", [](Scene& s) { headless::click(data_cell(s.grid, 1, 1)); }),
      input("double_click_data_cell", [](Scene& s) { headless::double_click(data_cell(s.grid, 1, 1)); }),
      input("click_unused_data_area", [](Scene& s) { headless::click(grid_points::unused_data_area(s.grid)); }),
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
      // Operations.
      call("open_cube", [](Scene& s) { s.cube->set_active(true); }, close_cube),
      call("close_cube", close_cube),
      call("open_slice", [](Scene& s) { s.slice->set_active(true); }, [](Scene& s) { s.slice->set_active(false); }),
      call("open_view", [](Scene& s) { s.view->set_active(true); }, [](Scene& s) { s.view->set_active(false); }),
      call("open_grid", [](Scene& s) { s.grid->set_active(true); }, close_cube),
      call("open_chart", [](Scene& s) { s.chart->set_active(true); }, close_cube),
      call("open_records", [](Scene& s) { s.records->Open(); }, close_records),
      call("open_cube_on_closed_records", [](Scene& s) { s.cube->set_active(true); }, close_records),
      // The grid measures its columns again with the application's texts.
      call("map_dimension", [](Scene& s) { s.cube->get_dims()->Find("A", true)->set_mapping_type(dmt_user); },
           [](Scene& s) { s.cube->get_dims()->Find("A", true)->set_mapping_type(dmt_none); }),
      call("sort_grid_view", [](Scene& s) { s.grid->get_view()->SortByFact(fact_s(s.grid->get_view()), da_vertical, 0); }),
      call("sort_view", [](Scene& s) { s.view->SortByFact(fact_s(s.view), da_vertical, 0); }),
      call("filter_apply", filter_apply),
      call("rotate", [](Scene& s) { s.slice->get_dims()->Find("A", true)->MoveTo(da_horizontal, -1); }),
      call("collapse", [](Scene& s) { s.grid->get_view()->get_dims()->Find("A", true)->Collapse(true, false); }),
      call("export_csv", export_grid(rtCSV, "csv")),
      call("export_html", export_grid(rtHTML, "html")),
      call("export_text", export_grid(rtText, "txt")),
      call("export_spreadsheet", export_grid(rtXLS, "xls")),
      call("print_preview", [](Scene& s) { s.print->Print(); }),
      call("print_to_printer", [](Scene& s) { s.print->Print(); },
           [](Scene& s) { s.print->set_show_preview(false); }),
      call("show_modal_dialog", [](Scene& s) { s.dialog->ShowModal(); }),
      call("editor_ok", [](Scene& s) { s.editor->Execute(); }),
      call("show_statistic", [](Scene& s) { s.grid->ShowStatistic(); }),
      call("draw_chart", draw_chart),
  };
  return actions;
}

}  // namespace served_code
