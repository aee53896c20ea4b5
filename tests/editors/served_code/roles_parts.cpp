// Roles for what the library builds for the titles (a title's buttons, the
// open drop-down list's value list, mask edit box and OK button), each
// found where its holder keeps it once built, and for the collection items
// the application deletes through the API (a fact of the grid's view, a
// slice dimension).
#include <stdexcept>
#include <string>

#include "components/grid/filter/drop_down_filter_list.h"
#include "components/grid/filter/filter_buttons.h"
#include "components/grid/filter/filter_edit.h"
#include "components/grid/filter/filter_list.h"
#include "components/grid/pivot_grid/dim_filter_item.h"
#include "components/grid/pivot_grid/grid_view.h"
#include "components/views/slice_dims.h"
#include "components/views/view_facts.h"
#include "components/views/zerva_slice.h"
#include "platform/classes/collection.h"
#include "scene.h"

namespace served_code {
namespace parts {
namespace {

template <class T>
T* as(Scene& s, const char* role) {
  return static_cast<T*>(RoleNamed(role).find(s));
}

// A part of what another role finds, once built.
template <class Holder>
Role part_of(const char* name, const char* holder, TComponent* (*part)(Holder*)) {
  return {name, [holder, part](Scene& s) -> TComponent* {
            Holder* h = as<Holder>(s, holder);
            return h ? part(h) : nullptr;
          }};
}

TComponent* list_button(TDropDownFilterList* list, int n) { return list->button(n); }

}  // namespace
}  // namespace parts

TObject* Role::found(Scene& scene) const {
  if (find) return find(scene);
  return find_item(scene);
}

void Role::free(TObject* target, bool use_delete) const {
  if (remove) {
    remove(target, use_delete);
  } else if (use_delete) {
    delete target;
  } else if (find) {
    target->Free();
  } else {
    auto* item = static_cast<TCollectionItem*>(target);
    item->Collection()->Delete(item->Index());
  }
}

const Role& RoleNamed(const char* name) {
  for (const Role& role : Roles())
    if (std::string(role.name) == name) return role;
  throw std::logic_error(std::string("no role ") + name);
}

void AddPartRoles(std::vector<Role>& roles) {
  using namespace parts;
  using TItem = TDimFilterItem;
  using TList = TDropDownFilterList;
  const std::vector<Role> added = {
      part_of<TItem>("title_A_open_button", "title_A",
                     [](TItem* t) -> TComponent* { return t->open_button_if_made(); }),
      part_of<TItem>("title_A_order_button", "title_A",
                     [](TItem* t) -> TComponent* { return t->order_button_if_made(); }),
      part_of<TList>("list_values", "drop_down_list",
                     [](TList* l) -> TComponent* { return l->filter_list_if_made(); }),
      part_of<TList>("list_mask_edit", "drop_down_list",
                     [](TList* l) -> TComponent* {
                       filter_edit_t* mask = l->filter_edit_if_made();
                       return mask ? mask->edit() : nullptr;
                     }),
      part_of<TList>("list_ok_button", "drop_down_list", [](TList* l) { return list_button(l, 5); }),
      {"grid_view_fact_S", nullptr,
       [](Scene& s) -> TCollectionItem* {
         auto* view = as<TGridView>(s, "grid_view");
         return view ? view->get_facts()->Find("S", false) : nullptr;
       }},
      {"slice_dim_A", nullptr,
       [](Scene& s) -> TCollectionItem* {
         auto* slice = as<TZervaSlice>(s, "slice");
         return slice ? slice->get_dims()->Find("A", false) : nullptr;
       }},
  };
  roles.insert(roles.end(), added.begin(), added.end());
}

}  // namespace served_code
