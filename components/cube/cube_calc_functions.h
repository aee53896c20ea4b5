// The cube calculation functions that formulas of a cube may call besides
// the engine's own: where the value being computed lies in its slice's
// hierarchy (IsLeaf, IsSubtotal, IsTotal, IsRoot and IsGrandtotal, each with
// an optional scope), weighted averages (WeightedAverage, also spelt
// WeighedAverage) and percentages of the subtotal, total and grand total.
// Registered once per process into the cube environment (InternalCalc).
#pragma once

#include "engine/formula/calc_context.h"

// Registers the cube constants (none) and functions into context.
void register_cube_environment(KVOLAP::CalcContext& context);
