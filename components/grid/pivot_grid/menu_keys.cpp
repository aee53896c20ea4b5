/*
 * Offers a key to the popup menu and the form at each level from the control up through its
 * parents, and stops at the first that takes it.
 */
#include "components/grid/pivot_grid/menu_keys.h"

#include "platform/controls/application.h"
#include "platform/controls/form.h"
#include "platform/controls/menus.h"
#include "platform/controls/window_system.h"

bool IsControlMenuKey(TWinControl* control, TWMKey& key) {
  const TShiftState shift = KeyDataToShiftState(key.KeyData());
  for (TWinControl* level = control; level; level = level->Parent()) {
    if (TPopupMenu* menu = level->PopupMenu(); menu && menu->IsShortCut(key.CharCode(), shift)) return true;
    if (auto* form = dynamic_cast<TForm*>(level); form && form->IsShortCut(key.CharCode(), shift)) return true;
  }
  // No level took the key, so the application is asked last; a nonzero answer means it did.
  return SendAppMessage(CM_APPKEYDOWN, key.CharCode(), static_cast<LPARAM>(key.KeyData())) != 0;
}
