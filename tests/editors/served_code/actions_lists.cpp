// What the user does in a drop-down list, a title's (dimension A's) or the
// facts list's: its keys, type-ahead, Escape and Cancel, the mask typed and
// applied with its buttons, and moving a fact up and down.
#include <functional>
#include <vector>

#include "actions.h"
#include "components/grid/filter/drop_down_filter_list.h"
#include "components/grid/filter/filter_buttons.h"
#include "components/grid/filter/filter_edit.h"
#include "components/grid/filter/filter_list.h"
#include "components/grid/pivot_grid/dim_filter_item.h"
#include "platform/classes/held.h"
#include "platform/controls/headless_input.h"
#include "platform/controls/win_const.h"
#include "tests/editors/called_events/grid_points.h"

namespace served_code {
namespace lists {
namespace {

using Step = std::function<void(TDropDownFilterList*)>;

// Opens the drop-down list of bar by a click on its open button, then runs
// each step while the list is still open: a step's code may close the list
// or free it, its bar or the grid.
void in_list(TFilterBar* bar, const std::vector<Step>& steps) {
  const THeld<TFilterBar> opener(bar);
  headless::click(grid_points::middle_of(bar->open_filter_btn()));
  if (!opener || !opener->filter_list()) return;
  const THeld<TDropDownFilterList> list(opener->filter_list());
  for (const Step& step : steps) {
    if (!list || !list->Visible()) return;
    step(list);
  }
}

Step key(uint16_t vk, TShiftState shift = {}) {
  return [vk, shift](TDropDownFilterList*) { headless::press_key(vk, shift); };
}

Step type(const char* text) {
  return [text](TDropDownFilterList*) { headless::type_text(text); };
}

// Button n of the list's strip (0-2 check, 3-4 move, 5 OK, 6 Cancel, 7-8
// mask on and inverted).
Step button(int n) {
  return [n](TDropDownFilterList* list) {
    if (TFilterListButton* b = list->button(n)) headless::click(grid_points::middle_of(b));
  };
}

// The check box of the first value, clicked.
void check_first(TDropDownFilterList* list) {
  if (filter_list_t* values = list->filter_list_if_made()) headless::click(headless::screen_point(values, 3, 3));
}

// A mask typed over the mask edit's text (the Tab key takes the focus
// there) and applied with Enter.
void type_mask(TDropDownFilterList* list) {
  const THeld<TDropDownFilterList> held(list);
  headless::press_key(VK_TAB);
  filter_edit_t* mask = held ? held->filter_edit_if_made() : nullptr;
  if (!mask || !mask->edit()) return;
  mask->edit()->SelectAll();
  headless::type_text("a1");
  headless::press_key(VK_RETURN);
}

void apply_mask_button(TDropDownFilterList* list) {
  filter_edit_t* mask = list->filter_edit_if_made();
  if (mask && mask->apply_button()) headless::click(grid_points::middle_of(mask->apply_button()));
}

// An action in the list of the title of dimension A (or of the facts list).
Action in_title_list(const char* name, std::vector<Step> steps) {
  return {name, true, [steps = std::move(steps)](Scene& s) { in_list(grid_points::title(s.grid, "A"), steps); }};
}
Action in_facts_list(const char* name, std::vector<Step> steps) {
  return {name, true, [steps = std::move(steps)](Scene& s) { in_list(s.grid->facts_list(), steps); }};
}

}  // namespace
}  // namespace lists

void AddListActions(std::vector<Action>& actions) {
  using namespace lists;
  const Step space = key(VK_SPACE);
  const std::vector<Action> added = {
      in_title_list("list_keys", {key(VK_DOWN), key(VK_END), key(VK_HOME), key(VK_NEXT), key(VK_PRIOR),
                                  type("a2"), space, key(VK_RETURN)}),
      in_title_list("list_escape", {space, key(VK_ESCAPE)}),
      in_title_list("list_cancel", {check_first, button(6)}),
      in_title_list("list_mask", {type_mask, apply_mask_button, button(8), button(5)}),
      in_facts_list("facts_list_keys", {type("d"), space, key(VK_DOWN, {ssCtrl}), button(4), button(3),
                                        key(VK_RETURN)}),
      in_facts_list("facts_list_cancel", {space, button(6)}),
  };
  actions.insert(actions.end(), added.begin(), added.end());
}

}  // namespace served_code
