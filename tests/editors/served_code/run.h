// One run of an action in a fresh scene: either counting the call outs that
// fire (and which components are there as each returns), or freeing one
// component as one call out returns.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "actions.h"
#include "isolated.h"

namespace served_code {

// What a counting run saw: for each call out, in the order they returned,
// which roles (Roles()) found a component.
struct Count {
  std::vector<std::vector<bool>> present;
  // For each call out: whether a process can be forked as it returns.
  std::vector<bool> forkable;
  // The classes of the components the forms on the screen held as the
  // call outs returned.
  std::set<TMetaClass*> classes;
  // Why the run itself failed ("" when it did not).
  std::string failure;
};
Count CountCallOuts(const Action& action);

// A fresh scene where action starts (its set-up done).
std::unique_ptr<Scene> SceneFor(const Action& action);

// A row: the component of role freed as call out at (1-based) returns, with
// delete when use_delete, else with Free(); then the scene freed. Its
// process is forked as call out fork_at returns (0: before the action), the
// last one at or before at where a process can be forked.
struct FreeRow {
  int at;
  const Role* role;
  bool use_delete;
  int fork_at = 0;
};

// Runs each of rows (in the order of their call outs) in a process of its
// own, forked from a walk over the action (isolated.h). A row fails on a sanitizer report, an exception or an
// error perform refuses (see run.cpp), an operation's ending that is not
// the one for what went (verdict.h), or anything still kept once the scene
// went.
std::vector<Outcome> RunRows(const Action& action, const std::vector<FreeRow>& rows);

// Runs one row in this process, in scene (SceneFor's): answers why it
// fails, "" when it passes (a sanitizer report ends the process instead).
std::string FreeAt(std::unique_ptr<Scene> scene, const Action& action, const FreeRow& row);

}  // namespace served_code
