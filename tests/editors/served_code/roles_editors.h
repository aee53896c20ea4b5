// The roles of the editors' actions (actions_editors.h): the style holder,
// the stylesheet and the styles-and-rules editor those actions give the
// scene, and what an open page of that editor shows: its current rule or
// style, and another rule or style it lists.
#pragma once

#include <vector>

#include "scene.h"

namespace served_code {

std::vector<Role> EditorRoles();

}  // namespace served_code
