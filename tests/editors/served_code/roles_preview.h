// The parts of a print's preview a row may free (Roles() lists them with
// the others).
#pragma once

#include <vector>

#include "scene.h"

namespace served_code {

std::vector<Role> PreviewRoles();

}  // namespace served_code
