/*
 * Runs a formula as a callable on the caller's engine, with scope 0.
 */
#include "engine/formula/compiled_formula.h"

#include "engine/formula/calc_engine.h"

namespace KVOLAP {

CompiledFormula::CompiledFormula() {
  declare("v", 0);
}

_calc_val_t CompiledFormula::call(CalcEngine& engine) {
  return calc_double(engine.execute(*this, 0));
}

}  // namespace KVOLAP
