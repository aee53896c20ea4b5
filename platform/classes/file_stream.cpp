/*
 * Backs a stream with one descriptor, which the constructor opens, the destructor closes, and
 * reads, writes and seeks share along with its file offset. Failures to open, read or resize raise
 * exceptions, while a failed write shows only in the count returned.
 */
#include "platform/classes/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/classes/filer_const.h"
#include "platform/rtl/exception.h"
#include "support/pvarn/regular_file.h"
#include "support/pvarn/system_error.h"

int32_t TFileStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  try {
    return static_cast<int32_t>(
        pvarn::read_file(handle_, buffer, static_cast<size_t>(count), file_name_));
  } catch (const pvarn::file_error& e) {
    throw EReadError(AnsiString(e.what()));
  }
}

int32_t TFileStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  ssize_t put;
  // Only an interrupted call is repeated; a short write returns its smaller count, and any other
  // error returns 0.
  do put = ::write(handle_, buffer, static_cast<size_t>(count));
  while (put < 0 && errno == EINTR);
  return put < 0 ? 0 : static_cast<int32_t>(put);
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int whence;
  switch (origin) {
    case soBeginning:
      whence = SEEK_SET;
      break;
    case soCurrent:
      whence = SEEK_CUR;
      break;
    case soEnd:
      whence = SEEK_END;
      break;
    default:
      throw EStreamError(SInvalidSeekOrigin);
  }
  return ::lseek(handle_, offset, whence);
}

void TFileStream::SetSize(int64_t size) {
  const int64_t here = Position();
  if (::ftruncate(handle_, size) != 0) RaiseLastOSError(static_cast<uint32_t>(errno));
  // ftruncate leaves the offset alone, so after a cut from 100 to 40 bytes a position of 70 moves
  // to 40; growing keeps it.
  if (here > size) Seek(size, soBeginning);
}

TFileStream::TFileStream(const AnsiString& file_name, uint16_t mode) : file_name_(file_name) {
  int flags = O_RDWR | O_CREAT | O_TRUNC;
  // Compared whole, since the low two bits of fmCreate are 0, like fmOpenRead's. Otherwise the
  // mask drops the share flags: 0x0042 gives 2, O_RDWR.
  if (mode != fmCreate) {
    flags = O_RDONLY;
    if ((mode & 3) == fmOpenWrite) flags = O_WRONLY;
    if ((mode & 3) == fmOpenReadWrite) flags = O_RDWR;
  }
  try {
    handle_ = pvarn::open_regular_file(file_name, flags);
  } catch (const pvarn::file_error& e) {
    if (mode == fmCreate) throw EFCreateError(AnsiString(e.what()));
    throw EFOpenError(AnsiString(e.what()));
  }
}

TFileStream::~TFileStream() {
  if (handle_ >= 0) ::close(handle_);
}

bool FileExists(const AnsiString& file_name) {
  // stat follows links, so a link to a regular file counts and a folder doesn't.
  struct stat st {};
  return ::stat(file_name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DeleteFile(const AnsiString& file_name) { return ::unlink(file_name.c_str()) == 0; }
