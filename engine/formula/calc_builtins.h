// The built-in functions and constants of the formula language.
//
// builtins_context() is the process-wide context that holds them; the code
// generator searches it after a formula's own context and the global one. It
// is made on first use and kept by the environment keeper (env_singleton.h).
//   abs, ceil, floor, sign, sqrt (x); round (x [, digits]) half away from
//   zero; max, min (two or more arguments); the constant pi.
#pragma once

#include "engine/formula/calc_context.h"

namespace KVOLAP {

CalcContext& builtins_context();

}  // namespace KVOLAP
