// Errors of the operating system and of the C library.
//
// pvarn::system_error reports a failed system call of the support library
// (file mapping): it keeps the error number and the system's text for it, at
// most 511 characters, empty when the system has no text for the number.
// pvarn::posix_error reports a failed C library call (temporary files): its
// text is the C library's text for errno, whatever the number.
#pragma once

#include <stdexcept>

namespace pvarn {

class system_error : public std::runtime_error {
 public:
  // Takes the calling thread's errno.
  system_error();
  explicit system_error(int code);

  int code() const noexcept { return code_; }

 private:
  int code_;
};

class posix_error : public std::runtime_error {
 public:
  explicit posix_error(int error);

  int code() const noexcept { return code_; }

 private:
  int code_;
};

}  // namespace pvarn
