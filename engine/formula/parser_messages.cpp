#include "engine/formula/parser_messages.h"

#include <cstring>

namespace KVOLAP {

std::string syntax_error_message(const char* unexpected, int expected_count,
                                 const char* const* names) {
  if (expected_count == 0) return "syntax error";
  std::string message = "syntax error, unexpected ";
  message += unexpected;
  if (expected_count <= kMaxExpectedTokens) {
    for (int i = 0; i < expected_count; ++i) {
      message += i == 0 ? ", expecting " : " or ";
      message += names[i];
    }
  }
  return message;
}

const char* parser_message(const char* generator_text) {
  // The stack limit is the only way the generated parsers run out of memory
  // in practice.
  if (std::strcmp(generator_text, "memory exhausted") == 0) return "parser stack overflow";
  if (std::strcmp(generator_text, "syntax is ambiguous") == 0) return "ambiguity detected";
  return generator_text;
}

}  // namespace KVOLAP
