// Errors of the record type system.
//
// Every error carries a code (group << 8) | number: group 0 general, 1 type
// description, 2 view description, 3 type registration, 4 assignment of fields
// and structures. error_text gives the table text of a code. Raise a table
// error with ovt_error(code); raise a composed message with
// ovt_error(code, message) and the code of the entry that names the situation.
#pragma once

#include <stdexcept>
#include <string>

namespace ovt {

class ovt_error : public std::logic_error {
 public:
  // The message is the code's table text.
  explicit ovt_error(int code);
  ovt_error(int code, const std::string& message);

  int code() const noexcept { return code_; }

 private:
  int code_;
};

// Two types or records cannot be assigned, converted or compared.
class incompatible_error : public ovt_error {
 public:
  using ovt_error::ovt_error;
};

// Type registration failed.
class registration_error : public ovt_error {
 public:
  using ovt_error::ovt_error;
};

// The table text of `code`; "<unknown error>" for a code outside the table.
// The text is static.
const char* error_text(unsigned code);

}  // namespace ovt
