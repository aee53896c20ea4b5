// Raw streams over a file the caller owns: a read from a file descriptor,
// a write to the new contents of a file (pvarn::replacement_file).
#pragma once

#include "support/pvarn/raw_stream.h"
#include "support/pvarn/replacement_file.h"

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

class raw_replacement_ostream final : public pvarn::raw_ostream {
 public:
  explicit raw_replacement_ostream(pvarn::replacement_file& file) : file_(file) {}

  // The errno of the first failed write, 0 while none failed.
  int error() const { return error_; }

 protected:
  // A write error sets the bad bit.
  std::size_t write_data(const void* buffer, std::size_t n) override;

 private:
  pvarn::replacement_file& file_;
  int error_ = 0;
};

}  // namespace KVOLAP
