/*
 * Applies ZERVA_PUBLISHED to TZervaScrollBox, whose members are defined in its header.
 */
#include "components/grid/pivot_grid/zerva_scroll_box.h"

ZERVA_PUBLISHED(TZervaScrollBox)
