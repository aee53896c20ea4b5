// KVOLAP::CalcFnProxy: a callable implemented by a native routine.
//
// The routine fills the result cell from the engine: its arguments are the
// cells from the engine's frame pointer to its top, register 0 is the
// current scope, and engine.calculator() is the host calculator (a routine
// written for a host casts it to the host's class). Errors end the run
// through CalcEngine::raise.
#pragma once

#include "engine/formula/calc_callable.h"

namespace KVOLAP {

class CalcFnProxy : public CalcCallable {
 public:
  using routine_t = void (*)(_calc_val_t& result, CalcEngine& engine);

  // Declares the signature (CalcCallable::declare); throws calc_error 29.
  CalcFnProxy(routine_t routine, const char* signature, short count);

  _calc_val_t call(CalcEngine& engine) override;

 private:
  routine_t routine_;
};

}  // namespace KVOLAP
