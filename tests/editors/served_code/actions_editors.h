// The editors' actions: each registered editor of the editors package
// opened by the application on its object (the styles-and-rules editor on
// the grid, the external view, a style holder and a stylesheet the set-up
// gives the scene; the header/footer editor on the grid), the user pressing
// the buttons of its pages while the timer ticks in the dialog.
#pragma once

#include <vector>

#include "actions.h"

namespace served_code {

std::vector<Action> EditorActions();

}  // namespace served_code
