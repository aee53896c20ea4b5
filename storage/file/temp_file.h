// PTempFile: a temporary file owned by one object or one operation.
//
// The file is created exclusively (never over an existing name or link) with
// read and write permission for the owner only, named "~olap" plus a unique
// suffix, in $TMPDIR or /tmp. Destroying the object closes the descriptor and
// deletes the file. Not copyable; used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace KVOLAP {

class PTempFile {
 public:
  // Throws pvarn::posix_error with errno when the file cannot be created.
  PTempFile();
  ~PTempFile();
  PTempFile(const PTempFile&) = delete;
  PTempFile& operator=(const PTempFile&) = delete;

  int descriptor() const { return fd_; }
  const std::string& name() const { return name_; }
  // The file's size in bytes.
  std::uint64_t size() const;

  // Appends n bytes; throws posix_error on failure.
  void append(const void* bytes, std::size_t n);
  // Reads up to n bytes at `offset`; answers the bytes read. Throws posix_error.
  std::size_t read_at(void* bytes, std::size_t n, std::uint64_t offset) const;
  // Empties the file for reuse.
  void truncate();

  // The folder of new temporary files: $TMPDIR when set and not empty, else /tmp.
  static std::string directory();

 private:
  std::string name_;
  int fd_ = -1;
};

}  // namespace KVOLAP
