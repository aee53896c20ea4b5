/*
 * Compares the cube's activity with the state a caller requires and either returns the mismatch or
 * raises it.
 */
#include "components/cube/cube_site.h"

#include "components/foundation/zerva_message_ids.h"
#include "components/foundation/zerva_raise.h"

ZERVA_PUBLISHED(TCubeSite)

bool TCubeSite::check_active_state(bool active, bool raise) const {
  if (get_active() == active) return true;
  if (raise) RaiseStateError(active, ERR_C_INACTIVE, ERR_C_ACTIVE);
  return false;
}
