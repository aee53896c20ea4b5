/*
 * Opens a file between two looks at its kind: stat on the name, then fstat on the descriptor,
 * which a later change of the name cannot swap. Both looks end in refuse for anything but a
 * regular file. Failures become file_error, with the step taken from the open flags and the name
 * from end_of_links.
 */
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

// The access modes are values of one field, not separate bits, so the field is masked out and
// compared.
bool writes(int flags) { return (flags & O_ACCMODE) != O_RDONLY; }

step step_of(int flags) { return flags & O_CREAT ? step::create : step::open; }

// Whether path or one of the folders it names on the way is a link.
bool passes_a_link(const std::string& path) {
  // Starting at 1 skips a leading slash: "/a/b" is checked as "/a", then whole, once find gives
  // npos.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    struct stat st;
    if (::lstat(path.substr(0, end).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return true;
    if (end == std::string::npos) return false;
  }
}

[[noreturn]] void refuse(const std::string& path, int flags, mode_t mode) {
  if (writes(flags)) throw file_error::of_unreplaceable(step_of(flags), end_of_links(path), mode);
  throw file_error::of_unreadable(end_of_links(path), mode);
}

}  // namespace

std::string end_of_links(const std::string& path) {
  if (!passes_a_link(path)) return path;
  const std::unique_ptr<char, decltype(&std::free)> end(::realpath(path.c_str(), nullptr),
                                                        &std::free);
  return end ? std::string(end.get()) : path;
}

void refuse_unless_regular(const std::string& path, int flags) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) refuse(path, flags, st.st_mode);
}

int open_regular_file(const std::string& path, int flags, mode_t mode) {
  refuse_unless_regular(path, flags);
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) {
    // Saved first, since end_of_links makes system calls that may change errno.
    const int error = errno;
    throw file_error::of_file(step_of(flags), end_of_links(path), error);
  }
  // Takes the error by value, so close cannot overwrite it before it is reported.
  const auto fail = [&](int error) {
    ::close(fd);
    throw file_error::of_file(step_of(flags), end_of_links(path), error);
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

std::size_t read_file(int fd, void* buffer, std::size_t n, const std::string& path) {
  ssize_t got;
  // A signal that arrives before any byte is read is no failure, so the read is repeated.
  do got = ::read(fd, buffer, n);
  while (got < 0 && errno == EINTR);
  if (got < 0) {
    const int error = errno;
    throw file_error::of_file(file_error::step::read, end_of_links(path), error);
  }
  return static_cast<std::size_t>(got);
}

}  // namespace pvarn
