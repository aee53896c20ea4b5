/*
 * Turns error numbers and file modes into exception texts. The file_error factories join a verb
 * for the failed step, the quoted path and a reason, then hand text and number to the private
 * constructor. The reason is the C library's text in of_file and a fixed sentence in the others,
 * which choose the number themselves. Only system_error goes through system_text, which may give
 * an empty text.
 */
#include "support/pvarn/system_error.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace pvarn {

namespace {

constexpr std::size_t kSystemTextLimit = 511;

// The C library's text for an error number, in the language of the messages locale.
std::string c_library_text(int code) {
  char buffer[kSystemTextLimit + 1];
  // GNU strerror_r may answer a static text instead of filling the buffer.
  return strerror_r(code, buffer, sizeof buffer);
}

std::string system_text(int code) {
  // strerror_r makes up a text for a number it does not know, so this lookup comes first to tell
  // that case apart.
  if (strerrordesc_np(code) == nullptr) return std::string();  // the system has no text
  std::string text = c_library_text(code);
  // A static text from strerror_r is not bounded by the buffer, so the limit is applied here as
  // well.
  if (text.size() > kSystemTextLimit) text.resize(kSystemTextLimit);
  return text;
}

const char* verb(file_error::step failed) {
  switch (failed) {
    case file_error::step::create:
      return "create";
    case file_error::step::open:
      return "open";
    case file_error::step::write:
      return "write";
    case file_error::step::read:
      // Leaves the switch so that the return below serves this case and the function ends in a
      // value on every path.
      break;
  }
  return "read";
}

const char* kind_of(mode_t mode) {
  // The S_IS macros look only at the type bits, so a whole st_mode with its permission bits can be
  // passed.
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "not a regular file";
}

}  // namespace

// errno is read as the argument, before system_text makes library calls that could change it.
system_error::system_error() : system_error(errno) {}

system_error::system_error(int code) : std::runtime_error(system_text(code)), code_(code) {}

posix_error::posix_error(int error) : std::runtime_error(c_library_text(error)), code_(error) {}

file_error file_error::of_file(step failed, const std::string& path, int error) {
  return file_error(
      failed,
      std::string("Cannot ") + verb(failed) + " file \"" + path + "\". " + c_library_text(error),
      error);
}

file_error file_error::of_foreign_link(const std::string& link, step failed) {
  return file_error(failed,
                    std::string("Cannot ") + verb(failed) + " file \"" + link +
                        "\". It is another user's symbolic link in a folder that others may "
                        "write; a " + (failed == step::create ? "save" : "read") + " does not follow it",
                    EACCES);
}

file_error file_error::of_unreplaceable(step failed, const std::string& path, mode_t mode) {
  return file_error(failed,
                    std::string("Cannot ") + verb(failed) + " file \"" + path + "\". It is " +
                        kind_of(mode) + "; a save replaces only a regular file or makes a new one",
                    S_ISDIR(mode) ? EISDIR : EOPNOTSUPP);
}

file_error file_error::of_unreadable(const std::string& path, mode_t mode) {
  return file_error(step::open,
                    "Cannot open file \"" + path + "\". It is " + kind_of(mode) +
                        "; a read takes only a regular file",
                    S_ISDIR(mode) ? EISDIR : EOPNOTSUPP);
}

}  // namespace pvarn
