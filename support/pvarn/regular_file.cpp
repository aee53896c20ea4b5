#include "support/pvarn/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "support/pvarn/system_error.h"

namespace pvarn {

namespace {

using step = file_error::step;

bool writes(int flags) { return (flags & O_ACCMODE) != O_RDONLY; }

step step_of(int flags) { return flags & O_CREAT ? step::create : step::open; }

// The file that path's links lead to when path is a link, else path as given.
std::string named(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  const std::unique_ptr<char, decltype(&std::free)> end(::realpath(path.c_str(), nullptr),
                                                        &std::free);
  return end ? std::string(end.get()) : path;
}

[[noreturn]] void refuse(const std::string& path, int flags, mode_t mode) {
  if (writes(flags)) throw file_error::of_unreplaceable(step_of(flags), named(path), mode);
  throw file_error::of_unreadable(named(path), mode);
}

}  // namespace

void refuse_unless_regular(const std::string& path, int flags) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) refuse(path, flags, st.st_mode);
}

int open_regular_file(const std::string& path, int flags, mode_t mode) {
  refuse_unless_regular(path, flags);
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) throw file_error::of_file(step_of(flags), path, errno);
  const auto fail = [&](int error) {
    ::close(fd);
    throw file_error::of_file(step_of(flags), path, error);
  };
  struct stat st;
  if (::fstat(fd, &st) != 0) fail(errno);
  if (!S_ISREG(st.st_mode)) {
    // Something else took the name's place since the first look.
    ::close(fd);
    refuse(path, flags, st.st_mode);
  }
  // A regular file's reads and writes block as usual.
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) fail(errno);
  return fd;
}

}  // namespace pvarn
