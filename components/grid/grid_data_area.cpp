/*
 * Ties the data control to its grid, which is also its component owner.
 */
#include "components/grid/grid_data_area.h"

#include "components/grid/zerva_grid.h"

ZERVA_PUBLISHED(TOLAPDataGrid)

TOLAPDataGrid::TOLAPDataGrid(TZervaGrid* owner) : TZCustomGrid(owner), grid_(owner) {}

void TOLAPDataGrid::DrawCell(int, int, const TRect&, TZGridDrawState) {}
