/*
 * Holds the single ZERVA_PUBLISHED statement for TTestGrid, outside the shared header.
 */
#include "grid_fixture.h"

ZERVA_PUBLISHED(TTestGrid)
