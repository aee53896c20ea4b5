// Painting of the pivot grid.
#include "components/grid/zerva_grid.h"

void TZervaGrid::Paint() {}
