/*
 * Adapts a plain function pointer to the callable interface; the result cell starts as the double
 * 0, which is what a routine that writes nothing returns.
 */
#include "engine/formula/calc_fn_proxy.h"

namespace KVOLAP {

CalcFnProxy::CalcFnProxy(routine_t routine, const char* signature, short count)
    : routine_(routine) {
  declare(signature, count);
}

_calc_val_t CalcFnProxy::call(CalcEngine& engine) {
  _calc_val_t result = calc_double(0);
  routine_(result, engine);
  return result;
}

}  // namespace KVOLAP
