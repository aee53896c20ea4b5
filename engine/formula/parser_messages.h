// The syntax-error texts that the formula and macro parsers report.
#pragma once

#include <string>

namespace KVOLAP {

// Error code of syntax errors and of the parsers' own limits.
constexpr int kSyntaxError = 16;

// A syntax error names the expected tokens only when there are at most this many.
constexpr int kMaxExpectedTokens = 4;

// "syntax error, unexpected X, expecting A or B": names holds the first
// min(expected_count, kMaxExpectedTokens) expected tokens; a state that
// expects no token explicitly (expected_count 0) gives plain "syntax error".
std::string syntax_error_message(const char* unexpected, int expected_count,
                                 const char* const* names);

// The generated parsers' own failure texts, as this library reports them.
const char* parser_message(const char* generator_text);

}  // namespace KVOLAP
