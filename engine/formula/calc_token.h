// Token codes that the formula scanner returns to the formula and macro parsers.
//
// Single characters ( ) , [ ] @ ^ ! < > + - * / are their own codes. The named
// codes follow the formula grammar's terminal order; both grammars check them
// against this list at compile time. TK_NOT, TK_UPLUS and TK_UMINUS only name
// precedence levels of the grammar: the scanner never returns them.
#pragma once

namespace KVOLAP {

enum calc_token : int {
  TK_INVALID = 258,  // a lexical error; the scanner's error record says which
  TK_IDENTIFIER,
  TK_UPCASE_IDENTIFIER,
  TK_GLOBAL_IDENTIFIER,
  TK_LAMBDADEF,
  TK_NAMED_CONSTANT,
  TK_INTEGER,
  TK_FLOAT,
  TK_NSRESOLUTION,
  TK_DIV,
  TK_MOD,
  TK_MULPERCENT,
  TK_DIVPERCENT,
  TK_ADDPERCENT,
  TK_SUBPERCENT,
  TK_LE,
  TK_GE,
  TK_EQ,
  TK_NE,
  TK_NOT,
  TK_AND,
  TK_OR,
  TK_XOR,
  TK_EQV,
  TK_IF,
  TK_THEN,
  TK_ELSE,
  TK_ABORT,
  TK_UPLUS,
  TK_UMINUS,
};

}  // namespace KVOLAP
