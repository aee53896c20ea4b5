// The error of record data sets: a message and a signed code. The guarded
// calls of QXVDataSet answer the code instead of raising when the data set's
// return_error_codes option is set.
#pragma once

#include <stdexcept>
#include <string>

class QXVXError : public std::runtime_error {
 public:
  QXVXError(int code, const std::string& message) : std::runtime_error(message), code(code) {}

  int code;
};
