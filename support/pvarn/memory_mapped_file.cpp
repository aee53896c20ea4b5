/*
 * Readies a file for mapping but maps nothing itself: open settles on a descriptor, checks or
 * extends the file's length, and stores descriptor and size for the views to use.
 */
#include "support/pvarn/memory_mapped_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "support/pvarn/system_error.h"

namespace pvarn {

std::uint64_t allocation_granularity() {
  static const std::uint64_t granularity = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  return granularity;
}

}  // namespace pvarn

PMemoryMappedFile::PMemoryMappedFile(int fd, std::int64_t size, int mode)
    : requested_size_(size), mode_(static_cast<unsigned char>(mode)) {
  open(fd);
}

PMemoryMappedFile::~PMemoryMappedFile() {
  if (handle_ >= 0) close(handle_);
}

void PMemoryMappedFile::open(int fd) {
  int file = -1;
  if (fd >= 0) {
    file = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // EBADF is let through, so a closed descriptor ends in the same runtime_error as a negative fd
    // with nothing held.
    if (file < 0 && errno != EBADF) throw pvarn::system_error();
  } else {
    file = handle_;
  }
  if (file < 0) throw std::runtime_error("Attempt to open memory mapping on a bad file handle");

  // Closes a duplicate taken above before reporting the system's error.
  auto fail = [&](int code) {
    if (file != handle_) close(file);
    throw pvarn::system_error(code);
  };
  if (requested_size_ < 0) requested_size_ = 0;
  struct stat st {};
  if (fstat(file, &st) != 0) fail(errno);
  const auto file_size = static_cast<std::uint64_t>(st.st_size);
  const std::uint64_t size =
      requested_size_ > 0 ? static_cast<std::uint64_t>(requested_size_) : file_size;
  // Nothing to map, or a read-only map past the end of the file (reading
  // there would fault).
  if (size == 0 || (size > file_size && !writable())) fail(EINVAL);
  // For 10000 bytes of a 4096-byte file, a writable mapping grows the file to 10000; a read-only
  // one has already failed with EINVAL.
  if (size > file_size && ftruncate(file, static_cast<off_t>(size)) != 0) fail(errno);

  // The handle and size change after the last step that can fail, so a failed open keeps the old
  // ones.
  if (handle_ >= 0 && handle_ != file) close(handle_);
  handle_ = file;
  size_ = size;
}
