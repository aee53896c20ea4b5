// What the application and the user do to the controls of scene_controls.h:
// resizing and moving the form and the panel, a new font and colour for
// the form, hiding and showing, moving the focus by Tab, choosing pages.
#pragma once

#include <vector>

#include "actions.h"

namespace served_code {

std::vector<Action> ControlActions();

}  // namespace served_code
