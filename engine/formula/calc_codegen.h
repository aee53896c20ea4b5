// KVOLAP::CalcCodegen: compiles a formula's syntax tree for the stack machine.
//
// Resolves the tree's names against three calculation contexts (the
// formula's own, the global one, then the built-ins; "$" names in the global
// context's namespace "__magic__"), types every argument by its use, folds
// constant subexpressions, sizes the stack and declares the formula's
// signature. A code generator holds counted references to its two contexts
// and compiles one formula after another; compile errors go to the shared
// last-error record and the result is then null.
#pragma once

#include "engine/formula/ast.h"
#include "engine/formula/calc_context.h"
#include "engine/formula/calc_last_error.h"
#include "engine/formula/compiled_formula.h"

namespace KVOLAP {

class CalcCodegen : public virtual CalcLastError {
 public:
  // A null global context is replaced by a new empty one, a null context by
  // the global context.
  CalcCodegen(CalcContext* global, CalcContext* context);
  ~CalcCodegen() override;
  CalcCodegen(const CalcCodegen&) = delete;
  CalcCodegen& operator=(const CalcCodegen&) = delete;

  // The compiled formula, or null with the error recorded. A plain formula
  // (no function definition) takes the arguments it reads as values by
  // reference ('V'); a function definition takes them by value unless its
  // body needs a reference.
  CompiledFormulaP compile(AST* ast, bool plain_formula);

  CalcContext& global_context() const { return *global_; }
  CalcContext& context() const { return *context_; }

 private:
  class Pass;

  CalcContextP global_;
  CalcContextP context_;
};

}  // namespace KVOLAP
