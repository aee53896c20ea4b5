// The dimension popup menu of the pivot grid and the value search.
#include "components/grid/zerva_grid.h"

void TZervaGrid::InitDimPopup() {}
