// KVOLAP::Calculator: runs one compiled formula.
//
// Holds a counted reference to its formula and the engine with a stack sized
// for it. A host derives from it to give value references and scopes their
// meaning (the cube's calculators answer fact values at data points); the
// base class supports neither. A top-level run: set_argument for each
// parameter, then engine().execute(formula(), scope).
#pragma once

#include "engine/formula/calc_engine.h"
#include "engine/formula/compiled_formula.h"

namespace KVOLAP {

class Calculator {
 public:
  explicit Calculator(CompiledFormula* formula);
  virtual ~Calculator();
  Calculator(const Calculator&) = delete;
  Calculator& operator=(const Calculator&) = delete;

  // The dimension of a scope value; register 1 may hold a pending
  // subscript. Throws calc_error 68 here.
  virtual int scope_argument(int scope);
  // The value of a value reference; register 1 may hold a pending subscript.
  // Throws calc_error 67 here. Errors found by a host end the run through
  // engine().raise().
  virtual double value_reference(int reference);

  // Stores argument `index` of the next top-level run: a scope (kind 'S') or
  // a value reference (kind 'V'), resolved now when the parameter takes a
  // value. Throws calc_error 65 or 66.
  void set_argument(unsigned index, int value, char kind);

  CompiledFormula& formula() const { return *formula_; }
  CalcEngine& engine() { return engine_; }

 private:
  CompiledFormulaP formula_;
  CalcEngine engine_;
};

}  // namespace KVOLAP
