/*
 * Creates the engine's one global object on demand and frees it.
 */
#include "platform/report/fr_globals.h"

ZERVA_PUBLISHED(TfrGlobals)

TfrGlobals* frGlobals = nullptr;

void frStartEngine() {
  if (!frGlobals) frGlobals = new TfrGlobals();
}

void frStopEngine() {
  FreeAndNil(frGlobals);
}
