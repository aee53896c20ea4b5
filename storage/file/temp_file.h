// PTempFile: a temporary file owned by one object or one operation.
//
// The file is made in $TMPDIR or /tmp without a name (O_TMPFILE; where the
// file system has no unnamed files, it is created exclusively under a random
// name and unlinked at once), with read and write permission for the owner
// only. No other process can reach it, and it vanishes when the object
// closes its descriptor or the process ends, however it ends. Every failure
// is a pvarn::file_error that names the folder. Not copyable; used by one
// thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace KVOLAP {

class PTempFile {
 public:
  PTempFile();
  ~PTempFile();
  PTempFile(const PTempFile&) = delete;
  PTempFile& operator=(const PTempFile&) = delete;

  int descriptor() const { return fd_; }
  // The file's size in bytes.
  std::uint64_t size() const;

  // Appends n bytes.
  void append(const void* bytes, std::size_t n);
  // Reads up to n bytes at `offset`; answers the bytes read.
  std::size_t read_at(void* bytes, std::size_t n, std::uint64_t offset) const;
  // Empties the file for reuse.
  void truncate();

  // The folder of new temporary files: $TMPDIR when set and not empty, else /tmp.
  static std::string directory();

 private:
  int fd_ = -1;
};

}  // namespace KVOLAP
