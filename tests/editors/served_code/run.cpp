#include "run.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/controls/window_system.h"
#include "platform/rtl/call_out.h"
#include "tests/components/grid/pivot_grid/painted_cells.h"

namespace served_code {
namespace running {
namespace {

// Runs the action as the application or the user would, then lets the
// message loop go on (posted messages, paints). Answers why the run fails;
// strict, nothing may leave it (nothing was freed).
std::string perform(const Action& action, Scene& scene, bool strict) {
  try {
    action.run(scene);
  } catch (const Exception&) {
    if (action.by_message || strict)
      return WhatWasThrown(std::current_exception()) + " left the " +
             (action.by_message ? "message's dispatch" : "operation");
  } catch (...) {
    return WhatWasThrown(std::current_exception()) + " left the " + (action.by_message ? "input" : "operation");
  }
  if (!scene.escaped.empty()) return scene.escaped + " left the input in a modal dialog";
  try {
    painted_cells::pump();
  } catch (...) {
    return WhatWasThrown(std::current_exception()) + " left the posted messages or paints after the action";
  }
  return "";
}

// The observer in effect while the action runs.
class Observing {
 public:
  Observing(void (*observer)(void*), void* context) {
    g_call_outs.observer = observer;
    g_call_outs.observer_context = context;
  }
  ~Observing() {
    g_call_outs.observer = nullptr;
    g_call_outs.observer_context = nullptr;
  }
  Observing(const Observing&) = delete;
  Observing& operator=(const Observing&) = delete;
};

struct Counting {
  Scene* scene;
  Count* count;
};

void add_owned(const TComponent* component, std::set<TMetaClass*>& classes) {
  classes.insert(component->ClassType());
  for (int i = 0; i < component->ComponentCount(); ++i) add_owned(component->Components(i), classes);
}

// The application's code runs in destructors too (a component told of a
// removal, a window's messages as it goes, a guard's undoing): their call
// outs are rows as any other, none is skipped.
bool in_destructor() { return false; }

void note_call_out(void* context) {
  if (in_destructor()) return;
  auto* c = static_cast<Counting*>(context);
  for (HWND top : window_system::top_level_windows())
    if (const TWinControl* form = FindControl(top)) add_owned(form, c->count->classes);
  std::vector<bool> present;
  for (const Role& role : Roles()) present.push_back(role.find(*c->scene) != nullptr);
  c->count->present.push_back(std::move(present));
}

struct Freeing {
  Scene* scene;
  int at;
  const Role* role;
  bool use_delete;
  int calls = 0;
  bool reached = false;
  bool freed = false;
};

void free_at(void* context) {
  if (in_destructor()) return;
  auto* f = static_cast<Freeing*>(context);
  if (++f->calls != f->at) return;
  f->reached = true;
  TComponent* target = f->role->find(*f->scene);
  if (!target) return;
  // Said before the free, so that a sanitizer report that follows names it.
  std::fprintf(stderr, "freeing %s (%s) with %s at call out %d\n", f->role->name, target->ClassName().c_str(),
               f->use_delete ? "delete" : "Free", f->at);
  f->freed = true;
  if (f->use_delete)
    delete target;
  else
    target->Free();
}

}  // namespace
}  // namespace running

Count CountCallOuts(const Action& action) {
  using namespace running;
  Count count;
  Scene scene;
  if (action.set_up) action.set_up(scene);
  Counting counting{&scene, &count};
  {
    const Observing observing(&note_call_out, &counting);
    count.failure = perform(action, scene, true);
  }
  return count;
}

std::unique_ptr<Scene> SceneFor(const Action& action) {
  auto scene = std::make_unique<Scene>();
  if (action.set_up) action.set_up(*scene);
  return scene;
}

std::string FreeAt(std::unique_ptr<Scene> scene, const Action& action, int at, const Role& role,
                   bool use_delete) {
  using namespace running;
  std::string failure;
  Freeing freeing{scene.get(), at, &role, use_delete};
  {
    const Observing observing(&free_at, &freeing);
    failure = perform(action, *scene, false);
  }
  scene.reset();
  if (failure.empty() && !freeing.reached) failure = "call out " + std::to_string(at) + " never returned";
  if (failure.empty() && !freeing.freed) failure = std::string("no ") + role.name + " at call out " + std::to_string(at);
  return failure;
}

}  // namespace served_code
