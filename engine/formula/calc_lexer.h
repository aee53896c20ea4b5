// KVOLAP::CalcLexer: the formula scanner.
//
// Turns the text of one formula into the tokens of calc_token.h, tracking the
// line and column of each token. Lexical errors are recorded in the scanner's
// own error record and returned as TK_INVALID. One scanner serves many texts:
// reset(), set_input(), then yylex() until it returns 0 or TK_INVALID. The
// scanner owns its token value, its error record and its copy of the text.
#pragma once

#include <iosfwd>
#include <sstream>

#include "engine/formula/calc_last_error.h"
#include "support/doh/doh.h"

// The table-driven engine generated from calc_lexer.l; its abstract base is the
// scanner base of the support library.
#ifndef yyFlexLexerOnce
#define yyFlexLexer CalcFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

using PFlexLexer = FlexLexer;

namespace KVOLAP {

class CalcLexer : public CalcFlexLexer {
 public:
  // Null streams fall back to the process's standard input and output.
  explicit CalcLexer(std::istream* in = nullptr, std::ostream* out = nullptr);
  ~CalcLexer() override;
  CalcLexer(const CalcLexer&) = delete;
  CalcLexer& operator=(const CalcLexer&) = delete;

  // Forgets the text, the token, the error and every open comment or quote.
  virtual void reset();
  // Scans a private copy of the text: up to its NUL when length < 0.
  void set_input(const char* text, int length);
  // The next token code; 0 at the end of the text.
  int yylex() override;
  // Records an error at the current token, replacing any earlier one.
  virtual void error(int code, const char* message);

  // None, or a string owned by the scanner until the next token.
  DOH* value() const { return value_; }
  const calccomp_location_t& location() const { return location_; }
  const calccomp_error_t& last_error() const { return last_error_; }

  // Open comments, quoted identifiers and named constants, all together.
  static constexpr int kMaxNesting = 8;

 protected:
  void LexerError(const char* message) override;

 private:
  void clear_value();
  void set_text(const char* text, int length);
  void advance(const char* text, int length);
  void record(int code, const char* message, const char* text, int length);
  bool push_state(int state);
  void pop_state();
  int identifier(const char* text, int length, int plain_token);
  int number();

  DOH* value_;
  calccomp_location_t location_{};
  int end_line_ = 0;
  int end_column_ = 0;
  calccomp_error_t last_error_;
  int states_[kMaxNesting] = {};
  int depth_ = 0;
  std::istringstream input_;
};

}  // namespace KVOLAP
