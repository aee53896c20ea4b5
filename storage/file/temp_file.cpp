/*
 * Keeps scratch data in an unnamed file reached through one descriptor. Appends go to the
 * descriptor's file offset, while reads name their own offset and leave that one alone, so the two
 * can be mixed freely. Emptying the file resets both its length and the offset. Failed system
 * calls become a file_error for the folder, as the file has no name to report.
 */
#include "storage/file/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "support/pvarn/replacement_file.h"
#include "support/pvarn/system_error.h"

namespace KVOLAP {
namespace {

// The caller passes errno by value, so the getenv and string work done here cannot change the
// reported code.
[[noreturn]] void raise_temp_error(pvarn::file_error::step failed, int error) {
  throw pvarn::file_error::of_temporary(failed, PTempFile::directory(), error);
}

}  // namespace

std::string PTempFile::directory() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

PTempFile::PTempFile() : fd_(pvarn::open_unnamed_file(directory())) {}

PTempFile::~PTempFile() { ::close(fd_); }

std::uint64_t PTempFile::size() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) raise_temp_error(pvarn::file_error::step::read, errno);
  return static_cast<std::uint64_t>(st.st_size);
}

void PTempFile::append(const void* bytes, std::size_t n) {
  const char* p = static_cast<const char*>(bytes);
  while (n > 0) {
    // A write may take fewer bytes than asked; the loop goes on with the rest. After a failure the
    // part already written stays in the file.
    const ssize_t done = ::write(fd_, p, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      raise_temp_error(pvarn::file_error::step::write, errno);
    }
    // A write of 0 bytes sets no errno and would repeat forever, so it is reported as a full disk.
    if (done == 0) raise_temp_error(pvarn::file_error::step::write, ENOSPC);
    p += done;
    n -= static_cast<std::size_t>(done);
  }
}

std::size_t PTempFile::read_at(void* bytes, std::size_t n, std::uint64_t offset) const {
  char* p = static_cast<char*>(bytes);
  std::size_t total = 0;
  while (total < n) {
    const ssize_t done = ::pread(fd_, p + total, n - total, static_cast<off_t>(offset + total));
    if (done < 0) {
      if (errno == EINTR) continue;
      raise_temp_error(pvarn::file_error::step::read, errno);
    }
    // End of file: the caller sees it as a total below n, not as an error.
    if (done == 0) break;
    total += static_cast<std::size_t>(done);
  }
  return total;
}

void PTempFile::truncate() {
  // ftruncate does not move the file offset. Without the seek, an append after 100 earlier bytes
  // would start at 100 and leave a gap of zeros before it.
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
    raise_temp_error(pvarn::file_error::step::write, errno);
}

}  // namespace KVOLAP
