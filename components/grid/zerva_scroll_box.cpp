/*
 * Holds only the ZERVA_PUBLISHED line for TZervaScrollBox, with no method bodies.
 */
#include "components/grid/zerva_scroll_box.h"

ZERVA_PUBLISHED(TZervaScrollBox)
