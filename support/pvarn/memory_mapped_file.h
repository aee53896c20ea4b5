// A counted file mapping over a file descriptor.
//
// PMemoryMappedFile takes its own duplicate of the caller's descriptor, so the
// caller keeps (and may close) its descriptor; the duplicate is closed with the
// last reference. Views onto the mapping are PMemMapping objects. A writable
// mapping larger than the file extends the file to the mapping's size.
#pragma once

#include <cstdint>

#include "support/pvarn/ref_counted.h"

namespace pvarn {

// Offsets of mapped views are multiples of this: the system's page size, read
// once per process.
std::uint64_t allocation_granularity();

}  // namespace pvarn

class PMemoryMappedFile : public PRefCounted {
 public:
  // `size` is the mapping's size in bytes; 0 or negative maps the whole file.
  // `mode` with bit 0 or 1 set maps read-write, otherwise read-only.
  // Throws std::runtime_error for a bad descriptor, pvarn::system_error when
  // the system refuses the mapping.
  PMemoryMappedFile(int fd, std::int64_t size, int mode);
  ~PMemoryMappedFile() override;
  PMemoryMappedFile(const PMemoryMappedFile&) = delete;
  PMemoryMappedFile& operator=(const PMemoryMappedFile&) = delete;

  // Maps the file of `fd`; a negative fd maps the file already held again.
  void open(int fd);

  std::uint64_t size() const { return size_; }
  bool writable() const { return (mode_ & 3) != 0; }
  // The mapping's own descriptor, -1 before a successful open.
  int handle() const { return handle_; }

 private:
  std::int64_t requested_size_;
  unsigned char mode_;
  int handle_ = -1;
  std::uint64_t size_ = 0;
};
