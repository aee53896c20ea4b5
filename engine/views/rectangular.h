// The counted base of the engine's two-axis objects (slices, views).
//
// Holders share a rectangular object through counted pointers; the last
// release deletes it.
#pragma once

#include "support/pvarn/ref_counted.h"

namespace KVOLAP {

class Rectangular : public PTRefCountImp<PInterlockedCounter> {
 protected:
  Rectangular() = default;
};

}  // namespace KVOLAP
