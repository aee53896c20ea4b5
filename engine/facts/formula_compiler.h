// KVOLAP::FormulaCompiler: the formula compiler of a cube, whose global
// context is the formula environment.
//
// Each compilation leaves its result, or its error in the shared last-error
// record (code, location, message, token text). Owned by its user.
#pragma once

#include "engine/formula/calc_compiler.h"

namespace KVOLAP {

class FormulaCompiler : public CalcCompiler {
 public:
  // A null context compiles in the environment itself.
  explicit FormulaCompiler(CalcContext* context = nullptr);

  using CalcCompiler::compile;
  // Compiles a parsed tree: a plain formula when it defines no function.
  // Null with the error recorded, and for a null tree.
  CompiledFormulaP compile(AST* ast);
};

}  // namespace KVOLAP
