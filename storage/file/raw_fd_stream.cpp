/*
 * Carries the raw streams' block reads and writes to a descriptor and a replacement file; a write
 * failure comes back as the bad bit and a kept errno.
 */
#include "storage/file/raw_fd_stream.h"

#include <unistd.h>

#include <utility>

#include "support/pvarn/regular_file.h"

namespace KVOLAP {

raw_fd_istream::raw_fd_istream(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
  exceptions(badbit);
}

std::size_t raw_fd_istream::read_data(void* buffer, std::size_t n) {
  char* p = static_cast<char*>(buffer);
  std::size_t done = 0;
  // A read may give fewer bytes than asked: with 6 of 10 read, the next asks for 4 at p + 6.
  while (done < n) {
    const std::size_t got = pvarn::read_file(fd_, p + done, n - done, path_);
    if (got == 0) break;
    done += got;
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
