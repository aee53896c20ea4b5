#include "platform/controls/custom_control.h"

ZERVA_PUBLISHED(TCustomControl)
