/*
 * Parses a formula text from a reset lexer and generates its code; a tree without a name compiles
 * as a plain formula.
 */
#include "engine/formula/calc_compiler.h"

namespace KVOLAP {

CalcCompiler::CalcCompiler(CalcContext* global, CalcContext* context)
    : CalcCodegen(global, context) {}

CompiledFormulaP CalcCompiler::compile(const char* text) {
  lexer().reset();
  lexer().set_input(text, -1);
  const PTDirectSmartPtr<AST> ast = parse();
  if (!ast) return nullptr;
  return compile(ast.get(), ast->name() == doh_none());
}

}  // namespace KVOLAP
