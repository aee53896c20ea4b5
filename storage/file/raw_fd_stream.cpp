#include "storage/file/raw_fd_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace KVOLAP {
namespace {

constexpr std::uint64_t kWritebackStep = 8u << 20;

}  // namespace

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

std::size_t raw_fd_ostream::write_data(const void* buffer, std::size_t n) {
  const char* p = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t put = ::write(fd_, p + done, n - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      if (!error_) error_ = errno;
      clear(state() | badbit);
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  written_ += done;
  if (written_ - flushed_ >= kWritebackStep) {
    // Only a hint: a file system that cannot start the writes now fsyncs them later.
    ::sync_file_range(fd_, static_cast<off_t>(flushed_), static_cast<off_t>(written_ - flushed_),
                      SYNC_FILE_RANGE_WRITE);
    flushed_ = written_;
  }
  return done;
}

}  // namespace KVOLAP
