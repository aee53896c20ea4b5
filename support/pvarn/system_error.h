// Errors of the operating system and of the C library.
//
// pvarn::system_error reports a failed system call of the support library
// (file mapping): it keeps the error number and the system's text for it, at
// most 511 characters, empty when the system has no text for the number.
// pvarn::posix_error reports a failed C library call: its text is the C
// library's text for errno, whatever the number.
// pvarn::file_error is a posix_error on a file that a user would look for:
// its text says what could not be done with which file, and why.
#pragma once

#include <sys/types.h>

#include <stdexcept>
#include <string>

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

 protected:
  posix_error(int error, const std::string& text) : std::runtime_error(text), code_(error) {}

 private:
  int code_;
};

class file_error : public posix_error {
 public:
  enum class step { create, open, write, read };

  // 'Cannot create file "/data/cube.zc". No such file or directory'
  static file_error of_file(step failed, const std::string& path, int error);
  // 'Cannot create file "/tmp/cube.zc". It is another user's symbolic link in
  // a folder that others may write; a save does not follow it' (EACCES);
  // for step open: 'Cannot open file ...; a read does not follow it'
  static file_error of_foreign_link(const std::string& link, step failed = step::create);
  // 'Cannot create file "/tmp/feed". It is a FIFO (named pipe); a save
  // replaces only a regular file or makes a new one', for a file whose
  // st_mode is mode (EISDIR for a folder, else EOPNOTSUPP)
  static file_error of_unreplaceable(step failed, const std::string& path, mode_t mode);
  // 'Cannot open file "/tmp/feed". It is a FIFO (named pipe); a read takes
  // only a regular file', for a file whose st_mode is mode (EISDIR for a
  // folder, else EOPNOTSUPP)
  static file_error of_unreadable(const std::string& path, mode_t mode);

  step failed_step() const noexcept { return step_; }

 private:
  file_error(step failed, const std::string& text, int error)
      : posix_error(error, text), step_(failed) {}

  step step_;
};

}  // namespace pvarn
