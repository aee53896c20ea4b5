// Whether a key press belongs to a menu: the test the pivot grid's
// CN_KEYDOWN handling uses to leave menu shortcuts to their menus.
#pragma once

#include "platform/controls/messages.h"

class TWinControl;

// True when the popup menu of control or of one of its parents, a form
// among them, or at last the application (CM_APPKEYDOWN) takes the key as
// its shortcut.
bool IsControlMenuKey(TWinControl* control, TWMKey& key);
