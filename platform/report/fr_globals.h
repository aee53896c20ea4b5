// The report engine's global state: one TfrGlobals held by the global
// pointer frGlobals. The engine's start-up (frStartEngine) creates it; a
// user of the engine may free it and set the pointer to null, and must then
// create it again before a report is prepared (reports refuse to prepare
// without it). Main thread only.
#pragma once

#include "platform/classes/tobject.h"

class TfrGlobals : public TObject {
  ZERVA_CLASS(TfrGlobals, TObject)
  TfrGlobals() = default;
};

extern TfrGlobals* frGlobals;

// Creates the global state when there is none (the engine's unit start).
void frStartEngine();
// Frees it (library shut-down).
void frStopEngine();
