/*
 * Publishes the control class, whose members are all defined inline.
 */
#include "components/foundation/wref_control.h"

ZERVA_PUBLISHED(TWRefControl)
