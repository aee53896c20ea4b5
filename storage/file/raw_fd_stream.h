// Raw streams over a file descriptor that the caller owns and closes.
#pragma once

#include <cstdint>

#include "support/pvarn/raw_stream.h"

namespace KVOLAP {

class raw_fd_istream final : public pvarn::raw_istream {
 public:
  explicit raw_fd_istream(int fd) : fd_(fd) {}

 protected:
  // A read error sets the bad bit, the end of the file end of file and failure.
  std::size_t read_data(void* buffer, std::size_t n) override;

 private:
  int fd_;
};

// Starts the disk writes of every few megabytes written, so that a final
// fsync of a large file finds little left to wait for.
class raw_fd_ostream final : public pvarn::raw_ostream {
 public:
  explicit raw_fd_ostream(int fd) : fd_(fd) {}

  // The errno of the first failed write, 0 while none failed.
  int error() const { return error_; }

 protected:
  // A write error sets the bad bit.
  std::size_t write_data(const void* buffer, std::size_t n) override;

 private:
  int fd_;
  int error_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t flushed_ = 0;  // bytes whose disk writes were started
};

}  // namespace KVOLAP
