// The cube's formula environment: the process-wide global context that
// formulas of a cube (calculated facts, conditions, user functions) compile
// against.
//
// It holds the cube functions (Subtotal, Total, Grandtotal, membership tests)
// and, in its namespace "__magic__", the "$" names ($self, $dim, $parent,
// $child, $root, $top, $leaf, $level, $dimlen, $pos, $begin, $end ...).
// Their routines run only inside a CubeCalculator. Made on first use and
// kept by the environment keeper (env_singleton.h) until shut-down; not
// thread safe.
#pragma once

#include "engine/formula/calc_context.h"

namespace KVOLAP {

// A new counted reference to the environment, built on first use.
CalcContextP formula_environment();

}  // namespace KVOLAP
