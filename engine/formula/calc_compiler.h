// KVOLAP::CalcCompiler: the formula parser and the code generator together.
//
// Both share one last-error record: after a failed compile it says what went
// wrong and where (code, location, message, token text). The compiler holds
// counted references to its global context and its own context.
#pragma once

#include "engine/formula/calc_codegen.h"
#include "engine/formula/calc_parser.h"

namespace KVOLAP {

class CalcCompiler : public CalcParser, public CalcCodegen {
 public:
  // Contexts as for CalcCodegen.
  CalcCompiler(CalcContext* global, CalcContext* context);

  using CalcCodegen::compile;
  // Parses and compiles a NUL-terminated formula text: a plain formula or a
  // function definition ("f(x) = ..."); null with the error recorded.
  CompiledFormulaP compile(const char* text);
};

}  // namespace KVOLAP
