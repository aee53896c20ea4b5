/*
 * Holds the ZERVA_PUBLISHED line of TTestFilterBar, outside the shared header.
 */
#include "filter_fixture.h"

ZERVA_PUBLISHED(TTestFilterBar)
