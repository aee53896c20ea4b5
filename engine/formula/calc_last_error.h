// Positions in a formula text and the compile-error record.
//
// The scanner, the parsers and the code generator place what they find with a
// calccomp_location_t and report the first error in a CalcLastError. The
// record owns one reference to each of its two texts.
#pragma once

#include <cstdint>

#include "support/doh/doh.h"

namespace KVOLAP {

// Lines and columns count from 0; "last" is the position just after the text.
// A plain aggregate (the generated parsers keep it in unions): value-initialise
// it with {} for the zero location.
struct calccomp_location_t {
  int32_t first_line;
  int32_t first_column;
  int32_t last_line;
  int32_t last_column;
};

// Code 0 means no error. The token text is None where an error names no token.
class CalcLastError {
 public:
  CalcLastError();
  CalcLastError(const CalcLastError& other);
  CalcLastError& operator=(const CalcLastError& other);
  virtual ~CalcLastError();

  // Back to no error: code 0, zero location, new empty texts.
  void reset();
  // Replaces the record; a null message stores an empty one, a null token
  // text stores None.
  void record(int code, const calccomp_location_t& location, const char* message, DOH* token_text);

  int code() const { return code_; }
  const calccomp_location_t& location() const { return location_; }
  DOH* message() const { return message_; }
  DOH* token_text() const { return token_text_; }

 private:
  int code_ = 0;
  calccomp_location_t location_{};
  DOH* message_;
  DOH* token_text_;
};

using calccomp_error_t = CalcLastError;

}  // namespace KVOLAP
