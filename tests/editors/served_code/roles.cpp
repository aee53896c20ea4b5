// The components a row may free: each part the scene made, and those that
// come and go with the grid or with a run (title items, the facts list, an
// open drop-down list, a dialog in front), found where the grid or the
// window system holds them.
#include "components/grid/filter/drop_down_filter_list.h"
#include "components/grid/pivot_grid/dim_filter_item.h"
#include "chart/chart_view.h"
#include "components/grid/pivot_grid/grid_view.h"
#include "platform/controls/window_system.h"
#include "roles_editors.h"
#include "roles_preview.h"
#include "roles_controls.h"
#include "scene.h"

namespace served_code {
namespace found {
namespace {

template <class Part>
Role part(const char* name, Part* Scene::*member) {
  return {name, [member](Scene& s) -> TComponent* { return s.alive(s.*member) ? s.*member : nullptr; }};
}

// The grid's view as the scene made it, while the grid shows it.
TGridView* grid_view(Scene& s) {
  if (!s.alive(s.grid)) return nullptr;
  TGridView* view = s.grid->get_view();
  return view && s.alive(view) ? view : nullptr;
}

TDimFilterItem* title(Scene& s, const char* dim) {
  TGridView* view = grid_view(s);
  if (!view) return nullptr;
  auto* d = static_cast<TGridDim*>(view->get_dims()->Find(dim, false));
  return d ? d->get_control() : nullptr;
}

Role title_role(const char* name, const char* dim) {
  return {name, [dim](Scene& s) -> TComponent* { return title(s, dim); }};
}

std::vector<Role> with_part_roles(std::vector<Role> roles) {
  AddPartRoles(roles);
  return roles;
}

TComponent* facts_list(Scene& s) { return s.alive(s.grid) ? s.grid->facts_list() : nullptr; }

// The drop-down list of a title or of the facts list, while one is made.
TComponent* drop_down_list(Scene& s) {
  for (const char* dim : {"A", "B", "C"})
    if (TDimFilterItem* item = title(s, dim); item && item->filter_list()) return item->filter_list();
  if (auto* facts = static_cast<TFactsListControl*>(facts_list(s)); facts && facts->filter_list())
    return facts->filter_list();
  return nullptr;
}

// The topmost form when it is none of the scene's own: a dialog a run
// opened (the print preview, the editor's dialog, the value search, the
// statistics, the options of Save As).
TComponent* front_window(Scene& s) {
  const std::vector<HWND>& tops = window_system::top_level_windows();
  if (tops.empty()) return nullptr;
  auto* front = dynamic_cast<TCustomForm*>(FindControl(tops.front()));
  if (!front || front == s.form || front == s.dialog) return nullptr;
  return front;
}

// base, then each list of more.
std::vector<Role> joined(std::vector<Role> base, std::initializer_list<std::vector<Role>> more) {
  for (const std::vector<Role>& list : more) base.insert(base.end(), list.begin(), list.end());
  return base;
}

}  // namespace
}  // namespace found

const std::vector<Role>& Roles() {
  using namespace found;
  static const std::vector<Role> roles = with_part_roles(joined({
      part("form", &Scene::form),
      part("records", &Scene::records),
      part("source", &Scene::source),
      part("second_source", &Scene::second_source),
      part("cube", &Scene::cube),
      part("slice", &Scene::slice),
      part("view", &Scene::view),
      part("grid", &Scene::grid),
      {"grid_view", [](Scene& s) -> TComponent* { return grid_view(s); }},
      title_role("title_A", "A"),
      title_role("title_B", "B"),
      title_role("title_C", "C"),
      {"facts_list", facts_list},
      {"drop_down_list", drop_down_list},
      part("chart", &Scene::chart),
      {"chart_view",
       [](Scene& s) -> TComponent* {
         if (!s.alive(s.chart)) return nullptr;
         TComponent* view = s.chart->get_view();
         return view && s.alive(view) ? view : nullptr;
       }},
      part("print", &Scene::print),
      part("editor", &Scene::editor),
      part("timer", &Scene::timer),
      part("button", &Scene::button),
      part("dialog", &Scene::dialog),
      {"front_window", front_window},
  }, {
      EditorRoles(),
      PreviewRoles(),
      ControlRoles(),
  }));
  return roles;
}

}  // namespace served_code
