// What the user and the application do to the scene: each window message
// the controls take (clicks on cells, headers, titles and the drop-down
// lists' buttons, drags, +/- buttons, the dimension menu's items, keys,
// paints, a timer's tick) and each operation the application calls that
// fires events (opening and closing, sorting, filtering, exporting,
// printing, ShowModal, an editor's Execute).
#pragma once

#include <functional>
#include <vector>

#include "scene.h"

namespace served_code {

struct Action {
  const char* name;
  // Input (window messages, timers, paints): nothing may leave the
  // headless input; else an operation the application called, which may
  // end with the library's error.
  bool by_message;
  std::function<void(Scene&)> run;
  // Brings the scene to where the action starts, before anything is
  // counted (null: as made).
  std::function<void(Scene&)> set_up = nullptr;
  // An operation's: what it serves, asked as a row frees a component (the
  // component it is called on, and what the README says it serves with
  // it), each with what that rests on (verdict.h); null in the list for a
  // part that went.
  std::function<std::vector<const TObject*>(Scene&)> serves = nullptr;
};

const std::vector<Action>& Actions();
// The drop-down lists' keys, type-ahead, buttons and mask, added to actions.
void AddListActions(std::vector<Action>& actions);

}  // namespace served_code
