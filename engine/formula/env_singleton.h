// KVOLAP::env: the keeper of the process-wide formula objects.
//
// The built-ins context, the cube's formula environment and the fact macro
// parser are made on first use and handed to the keeper, which holds them
// until the library shuts down. Not thread safe: used from the main thread.
#pragma once

#include "support/doh/doh.h"

namespace KVOLAP::env {

// Keeps one reference to the object until shutdown(); None and null are
// ignored. The caller's reference is released.
void register_object(DOH* object);

// Releases every kept object, then lets the DOH library free its pools. Part
// of the library's shut-down; objects made on first use are made again when
// asked for afterwards.
void shutdown();

}  // namespace KVOLAP::env
