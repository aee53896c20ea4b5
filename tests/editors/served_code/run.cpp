#include "run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <functional>

#include "platform/controls/window_system.h"
#include "platform/rtl/call_out.h"
#include "tests/components/grid/pivot_grid/painted_cells.h"
#include "verdict.h"

namespace served_code {
namespace running {
namespace {

// How an operation the application called may end: answers why ending may
// not leave it ("" when it may).
using TJudge = std::function<std::string(std::exception_ptr ending)>;

// Runs the action as the application or the user would, then lets the
// message loop go on (posted messages, paints). Answers why the run fails:
// an error that leaves the input, an operation's error that judge refuses,
// an error that reaches the application's OnException or that leaves the
// input inside a modal dialog or the messages after the action.
std::string perform(const Action& action, Scene& scene, const TJudge& judge) {
  // The set-up is done: all it made is built.
  scene.parts().bind_all();
  std::exception_ptr ended;
  try {
    action.run(scene);
  } catch (...) {
    ended = std::current_exception();
  }
  if (ended) {
    const std::string what = WhatWasThrown(ended);
    if (action.by_message) return what + " left the input";
    if (const std::string why = judge(ended); !why.empty()) return what + " left the operation: " + why;
  }
  if (!scene.escaped.empty()) return scene.escaped + " left the input in a modal dialog";
  try {
    painted_cells::pump();
  } catch (...) {
    return WhatWasThrown(std::current_exception()) + " left the posted messages or paints after the action";
  }
  if (!scene.reached_application.empty())
    return scene.reached_application.front() + " reached the application's OnException";
  if (!scene.parts().unbindable().empty()) return "no handler for the event " + scene.parts().unbindable().front();
  return "";
}

// Frees the scene; answers why that fails: what is still kept once it went.
std::string free_scene(std::unique_ptr<Scene> scene) {
  scene.reset();
  const size_t kept = KeptCount();
  if (kept == 0) return "";
  return std::to_string(kept) + " objects or handlers still kept once the scene was freed";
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

// Nothing is asked in a destructor, nor can the application's code run
// there: no free is tried at its call outs.
bool in_destructor() { return g_call_outs.destructors > 0; }

void note_call_out(void* context) {
  auto* c = static_cast<Counting*>(context);
  c->scene->parts().call_out_returned();
  if (in_destructor()) return;
  for (HWND top : window_system::top_level_windows())
    if (const TWinControl* form = FindControl(top)) add_owned(form, c->count->classes);
  std::vector<bool> present;
  for (const Role& role : Roles()) present.push_back(role.find(*c->scene) != nullptr);
  c->count->present.push_back(std::move(present));
}

struct Freeing {
  Scene* scene;
  const Action* action;
  int at;
  const Role* role;
  bool use_delete;
  const std::vector<bool>* counted;
  int calls = 0;
  bool reached = false;
  bool freed = false;
  // The roles found at the call out, when they are not those counted.
  std::string differs = {};
  // For an operation: what the free took from it.
  std::unique_ptr<TFreedForOperation> went = {};
};

void free_at(void* context) {
  auto* f = static_cast<Freeing*>(context);
  f->scene->parts().call_out_returned();
  if (in_destructor()) return;
  if (++f->calls != f->at) return;
  f->reached = true;
  if (f->counted) {
    std::string found;
    for (const Role& role : Roles()) found += role.find(*f->scene) ? "+" : "-";
    std::string counted;
    for (const bool present : *f->counted) counted += present ? "+" : "-";
    if (found != counted) f->differs = "the roles found at call out " + std::to_string(f->at) + " (" + found +
                                       ") are not those counted (" + counted + ")";
  }
  TComponent* target = f->role->find(*f->scene);
  if (!target) return;
  // Said before the free, so that a sanitizer report that follows names it.
  std::fprintf(stderr, "freeing %s (%s) with %s at call out %d\n", f->role->name, target->ClassName().c_str(),
               f->use_delete ? "delete" : "Free", f->at);
  if (!f->action->by_message) f->went = std::make_unique<TFreedForOperation>(target, f->action->serves(*f->scene));
  f->freed = true;
  if (f->use_delete)
    delete target;
  else
    target->Free();
  if (f->went) f->went->freed();
}

}  // namespace
}  // namespace running

Count CountCallOuts(const Action& action) {
  using namespace running;
  Count count;
  auto scene = std::make_unique<Scene>();
  if (action.set_up) action.set_up(*scene);
  Counting counting{scene.get(), &count};
  {
    const Observing observing(&note_call_out, &counting);
    count.failure = perform(action, *scene, [](std::exception_ptr) { return "nothing was freed"; });
  }
  const std::string kept = free_scene(std::move(scene));
  if (count.failure.empty()) count.failure = kept;
  return count;
}

std::unique_ptr<Scene> SceneFor(const Action& action) {
  auto scene = std::make_unique<Scene>();
  if (action.set_up) action.set_up(*scene);
  return scene;
}

std::string FreeAt(std::unique_ptr<Scene> scene, const Action& action, int at, const Role& role,
                   bool use_delete, const std::vector<bool>* counted) {
  using namespace running;
  std::string failure;
  Freeing freeing{scene.get(), &action, at, &role, use_delete, counted};
  {
    const Observing observing(&free_at, &freeing);
    failure = perform(action, *scene, [&freeing](std::exception_ptr ending) -> std::string {
      return freeing.went ? freeing.went->judge(ending) : "nothing was freed before it";
    });
  }
  freeing.went.reset();
  const std::string kept = free_scene(std::move(scene));
  if (!freeing.differs.empty()) return freeing.differs;
  if (failure.empty()) failure = kept;
  if (failure.empty() && !freeing.reached) failure = "call out " + std::to_string(at) + " never returned";
  if (failure.empty() && !freeing.freed) failure = std::string("no ") + role.name + " at call out " + std::to_string(at);
  return failure;
}

}  // namespace served_code
