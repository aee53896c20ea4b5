// Raw streams over a file the caller owns: a read from a file descriptor
// of a file opened by name, a write to the new contents of a file
// (pvarn::replacement_file).
#pragma once

#include <string>

#include "support/pvarn/raw_stream.h"
#include "support/pvarn/replacement_file.h"

namespace KVOLAP {

class raw_fd_istream final : public pvarn::raw_istream {
 public:
  // path: the name fd was opened by, for the errors. The stream raises on
  // its bad bit.
  raw_fd_istream(int fd, std::string path);

 protected:
  // A read error raises pvarn::read_file's file_error naming the file; the
  // end of the file sets end of file and failure.
  std::size_t read_data(void* buffer, std::size_t n) override;

 private:
  int fd_;
  std::string path_;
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
