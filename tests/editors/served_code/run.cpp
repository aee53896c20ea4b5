#include "run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <functional>

#include "platform/classes/global_loading.h"
#include "platform/controls/window_system.h"
#include "platform/rtl/call_out.h"
#include "isolated.h"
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
  std::string classes;
  for (const std::string& name : KeptClassNames()) classes += (classes.empty() ? " (" : ", ") + name;
  return std::to_string(kept) + " objects or handlers still kept once the scene was freed" +
         (classes.empty() ? "" : classes + ")");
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

void note_call_out(void* context) {
  auto* c = static_cast<Counting*>(context);
  c->scene->parts().call_out_returned();
  for (HWND top : window_system::top_level_windows())
    if (const TWinControl* form = FindControl(top)) add_owned(form, c->count->classes);
  std::vector<bool> present;
  for (const Role& role : Roles()) present.push_back(role.found(*c->scene) != nullptr);
  c->count->present.push_back(std::move(present));
  // A process forked while a form is read could never take the lock its
  // reading holds.
  c->count->forkable.push_back(GlobalNameSpace()->Depth() == 0);
}

// One row's free: the component of role, freed as call out at returns.
struct Freeing {
  const Action* action;
  const Role* role;
  bool use_delete;
  int at;
  bool reached = false;
  bool freed = false;
  // For an operation: what the free took from it.
  std::unique_ptr<TFreedForOperation> went = {};
};

void free_now(Scene& scene, Freeing& f) {
  f.reached = true;
  TObject* target = f.role->found(scene);
  if (!target) return;
  // Said before the free, so that a sanitizer report that follows names it.
  std::fprintf(stderr, "freeing %s (%s) with %s at call out %d\n", f.role->name, target->ClassName().c_str(),
               f.use_delete ? "delete" : f.role->find ? "Free" : "its collection", f.at);
  if (!f.action->by_message) f.went = std::make_unique<TFreedForOperation>(target, f.action->serves(scene));
  f.freed = true;
  f.role->free(target, f.use_delete);
  if (f.went) f.went->freed();
}

// How the operation may end in a row's run (row: its free, null outside
// a row).
std::string judge_in_row(const Freeing* row, std::exception_ptr ending) {
  if (!row || !row->freed) return "nothing was freed before it";
  return row->went->judge(ending);
}

// The rest of a row once the action ran (failure: perform's): the scene
// freed, with nothing kept.
std::string finish_row(std::unique_ptr<Scene> scene, Freeing& row, std::string failure) {
  row.went.reset();
  const std::string kept = free_scene(std::move(scene));
  if (failure.empty()) failure = kept;
  if (failure.empty() && !row.reached) failure = "call out " + std::to_string(row.at) + " never returned";
  if (failure.empty() && !row.freed)
    failure = std::string("no ") + row.role->name + " at call out " + std::to_string(row.at);
  return failure;
}

// Counts the call outs of a run as the counting run does, and frees row's
// component at its call out once a row is given.
struct CallOuts {
  Scene* scene;
  int calls = 0;
  Freeing* row = nullptr;
};

// Counts the call out that returns (in a destructor too: the application's
// code runs there), with the free it brings, if any.
void counts(CallOuts& run) {
  run.scene->parts().call_out_returned();
  ++run.calls;
  if (run.row && !run.row->reached && run.calls == run.row->at) free_now(*run.scene, *run.row);
}

// The walk over an action's rows: the action runs with nothing freed, and
// as the call out where a row forks returns, the row goes on in a process
// of its own.
struct Walking {
  CallOuts run;
  const Action* action;
  const std::vector<FreeRow>* rows;
  size_t next = 0;
  // In a row's process: its row.
  std::unique_ptr<Freeing> row = {};

  // Forks the rows that fork here; answers true in a row's process.
  bool fork_rows() {
    for (; next < rows->size() && (*rows)[next].fork_at == run.calls; ++next) {
      const FreeRow& r = (*rows)[next];
      if (!StartRow(next)) continue;
      row = std::make_unique<Freeing>(Freeing{action, r.role, r.use_delete, r.at});
      run.row = row.get();
      return true;
    }
    return false;
  }
};

void walk_at(void* context) {
  auto* w = static_cast<Walking*>(context);
  counts(w->run);
  if (w->row || !w->fork_rows()) return;
  // In the row's process: the free, when the row starts here.
  if (w->run.calls == w->row->at) free_now(*w->run.scene, *w->row);
}

void single_at(void* context) { counts(*static_cast<CallOuts*>(context)); }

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

std::vector<Outcome> RunRows(const Action& action, const std::vector<FreeRow>& rows) {
  using namespace running;
  return RunWalk(rows.size(), [&] {
    std::unique_ptr<Scene> scene = SceneFor(action);
    Walking walking{{scene.get()}, &action, &rows};
    // The rows that fork before the first call out.
    walking.fork_rows();
    std::string failure;
    {
      const Observing observing(&walk_at, &walking);
      failure = perform(action, *scene, [&walking](std::exception_ptr ending) {
        return judge_in_row(walking.row.get(), ending);
      });
    }
    // A row's process ends its row; the walker is done.
    if (walking.row) EndRow(finish_row(std::move(scene), *walking.row, failure));
    scene.reset();
  });
}

std::string FreeAt(std::unique_ptr<Scene> scene, const Action& action, const FreeRow& row) {
  using namespace running;
  Freeing freeing{&action, row.role, row.use_delete, row.at};
  CallOuts run{scene.get(), 0, &freeing};
  std::string failure;
  {
    const Observing observing(&single_at, &run);
    failure = perform(action, *scene, [&freeing](std::exception_ptr ending) { return judge_in_row(&freeing, ending); });
  }
  return finish_row(std::move(scene), freeing, failure);
}

}  // namespace served_code
