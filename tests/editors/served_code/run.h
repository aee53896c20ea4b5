// One run of an action in a fresh scene: either counting the call outs that
// fire (and which components are there as each returns), or freeing one
// component as one call out returns.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "actions.h"

namespace served_code {

// What a counting run saw: for each call out, in the order they returned,
// which roles (Roles()) found a component.
struct Count {
  std::vector<std::vector<bool>> present;
  // The classes of the components the forms on the screen held as the
  // call outs returned.
  std::set<TMetaClass*> classes;
  // Why the run itself failed ("" when it did not).
  std::string failure;
};
Count CountCallOuts(const Action& action);

// A fresh scene where action starts (its set-up done).
std::unique_ptr<Scene> SceneFor(const Action& action);

// Runs action in scene (SceneFor's) and frees the component of role as call
// out at (1-based) returns: with delete when use_delete, else with Free();
// then frees the scene. Answers why the row fails, "" when it passes (a
// sanitizer report ends the process instead): also when the roles found
// there are not those counted (counted: Count::present's entry, if given),
// and when anything is still kept once the scene went.
std::string FreeAt(std::unique_ptr<Scene> scene, const Action& action, int at, const Role& role,
                   bool use_delete, const std::vector<bool>* counted = nullptr);

}  // namespace served_code
