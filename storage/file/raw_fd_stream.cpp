#include "storage/file/raw_fd_stream.h"

#include <unistd.h>

#include <cerrno>

namespace KVOLAP {

std::size_t raw_fd_istream::read_data(void* buffer, std::size_t n) {
  char* p = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::read(fd_, p + done, n - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      clear(state() | badbit);
      break;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::size_t raw_replacement_ostream::write_data(const void* buffer, std::size_t n) {
  if (const int error = file_.write(buffer, n)) {
    if (!error_) error_ = error;
    clear(state() | badbit);
    return 0;
  }
  return n;
}

}  // namespace KVOLAP
