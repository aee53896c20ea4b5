// The print preview's buttons as the user presses them while the preview
// of a print is up (Actions() lists them with the others).
#pragma once

#include <vector>

#include "actions.h"

namespace served_code {

std::vector<Action> PreviewActions();

}  // namespace served_code
