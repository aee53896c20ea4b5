// One run of the formula front end over arbitrary bytes, shared by the
// libFuzzer target and the short fuzz run of the unit tests. It aborts
// (through verify) when a failed parse leaves no error behind.
#pragma once

#include <cstddef>

#include "engine/formula/calc_parser.h"
#include "engine/formula/calc_token.h"
#include "engine/formula/macro_parser.h"
#include "support/verify.h"

namespace KVOLAP {

inline void parse_checked(CalcParser& parser, const char* data, int size) {
  parser.lexer().reset();
  parser.lexer().set_input(data, size);
  const PTDirectSmartPtr<AST> ast = parser.parse();
  verify(ast ? parser.code() == 0 : parser.code() != 0 && doh_len(parser.message()) > 0);
}

inline void run_formula_front_end(const char* data, size_t size) {
  const int length = static_cast<int>(size);
  CalcLexer lexer;
  lexer.set_input(data, length);
  for (int token = lexer.yylex(); token != 0 && token != TK_INVALID; token = lexer.yylex()) {
  }
  CalcParser formulas;
  parse_checked(formulas, data, length);
  MacroParser macros;
  parse_checked(macros, data, length);
}

}  // namespace KVOLAP
