/*
 * Supplies what the generated scanner tables need around them: input, token values, positions,
 * number checks and errors. Token text passes through advance, which moves the position and drops
 * the old value, and a token with a value then stores it through set_text. Errors take the current
 * location, so the position must be advanced before an error is recorded.
 */
#include "engine/formula/calc_lexer.h"

#include <charconv>
#include <cstring>
#include <string>
#include <system_error>

#include "engine/formula/calc_token.h"
#include "support/olap_exception.h"

namespace KVOLAP {

CalcLexer::CalcLexer(std::istream* in, std::ostream* out)
    : CalcFlexLexer(in, out), value_(doh_none()) {
  reset();
  set_debug(0);
}

CalcLexer::~CalcLexer() {
  clear_value();
}

void CalcLexer::set_input(const char* text, int length) {
  input_.str(length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length)));
  // Replacing the string does not reset the stream's state; an end-of-file flag left by an earlier
  // text would make the new one read as empty.
  input_.clear();
  switch_streams(&input_, nullptr);
}

void CalcLexer::error(int code, const char* message) {
  record(code, message, yytext, yyleng);
}

void CalcLexer::LexerError(const char* message) {
  // The engine cannot go on after its own faults; the parse is abandoned.
  throw internal_error(0x100001, message);
}

void CalcLexer::clear_value() {
  // None is a shared object of which the scanner holds no reference, so it must not be deleted
  // here.
  if (value_ != doh_none()) doh_delete(value_);
  value_ = doh_none();
}

void CalcLexer::set_text(const char* text, int length) {
  clear_value();
  value_ = doh_new_string_n(text, length);
}

void CalcLexer::advance(const char* text, int length) {
  clear_value();
  // A text starts where the previous one ended. Columns count bytes, so a two-byte UTF-8 character
  // moves the column by two.
  location_.first_line = end_line_;
  location_.first_column = end_column_;
  for (int i = 0; i < length; ++i) {
    switch (text[i]) {
      case '\n':
        ++end_line_;
        end_column_ = 0;
        break;
      case '\t':
        end_column_ = end_column_ - end_column_ % 8 + 9;
        break;
      default:
        ++end_column_;
    }
  }
  location_.last_line = end_line_;
  location_.last_column = end_column_;
}

void CalcLexer::record(int code, const char* message, const char* text, int length) {
  DOH* token_text = doh_new_string_n(text, length);
  last_error_.record(code, location_, code != 0 ? message : nullptr, token_text);
  // The error record took its own reference, so the temporary one is dropped here.
  doh_delete(token_text);
}

int CalcLexer::number() {
  // Only an overflow is an error; a value too small to represent is fine.
  double value = 0;
  const auto result = std::from_chars(yytext, yytext + yyleng, value);
  if (result.ec == std::errc::result_out_of_range) {
    const char* first_nonzero = yytext + std::strspn(yytext, "0");
    // Out of range covers both ends. After the leading zeros, 0.000...1 stops at the point and
    // passes as an underflow, while a 1 followed by 400 digits stops at the 1 and is rejected.
    if (*first_nonzero != '.' && first_nonzero != yytext + yyleng) {
      error(21, "the numeric constant value is too big");
      return TK_INVALID;
    }
  }
  // The token carries its spelling, not the parsed double, which served for the range check.
  set_text(yytext, yyleng);
  return std::memchr(yytext, '.', static_cast<size_t>(yyleng)) ? TK_FLOAT : TK_INTEGER;
}

}  // namespace KVOLAP
