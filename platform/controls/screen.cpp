#include "platform/controls/screen.h"

ZERVA_PUBLISHED(TScreen)

TScreen* Screen = nullptr;
