// The library's design-time registration: its components on the "Zerva
// Cube" palette page and the condition classes, which stylesheets and style
// rules create by name but which have no palette button. A design
// environment calls Register once; the library itself never does.
#pragma once

namespace Zervacube {

void Register();

}  // namespace Zervacube
