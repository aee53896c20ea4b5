// The controls of scene_controls.h a row may free: the panel, the controls
// in it and its siblings, the page control and its sheets.
#pragma once

#include <vector>

#include "scene.h"

namespace served_code {

std::vector<Role> ControlRoles();

}  // namespace served_code
