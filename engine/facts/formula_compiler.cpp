/*
 * Compiles formulas against the shared environment, treating a parsed tree without a name as a
 * plain formula.
 */
#include "engine/facts/formula_compiler.h"

#include "engine/facts/formula_environment.h"

namespace KVOLAP {

FormulaCompiler::FormulaCompiler(CalcContext* context)
    : CalcCompiler(formula_environment().get(), context) {}

CompiledFormulaP FormulaCompiler::compile(AST* ast) {
  if (!ast) return nullptr;
  return CalcCodegen::compile(ast, ast->name() == doh_none());
}

}  // namespace KVOLAP
