#include "components/export/safe_file_stream.h"

#include <unistd.h>

#include <cerrno>

#include "components/foundation/zerva_raise.h"
#include "support/pvarn/replacement_file.h"
#include "support/pvarn/system_error.h"

TSafeFileStream::TSafeFileStream(const AnsiString& target) : target_(target) {
  try {
    file_ = std::make_unique<pvarn::replacement_file>(target);
  } catch (const pvarn::file_error& e) {
    RaiseFileError(e);
  }
  handle_ = file_->descriptor();
}

TSafeFileStream::~TSafeFileStream() = default;

bool TSafeFileStream::committed() const { return file_->committed(); }

int32_t TSafeFileStream::Read(void* buffer, int32_t count) {
  const ssize_t n = ::read(handle_, buffer, static_cast<size_t>(count < 0 ? 0 : count));
  return n < 0 ? 0 : static_cast<int32_t>(n);
}

int32_t TSafeFileStream::Write(const void* buffer, int32_t count) {
  const char* p = static_cast<const char*>(buffer);
  int32_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(handle_, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) raise_write_error(n < 0 ? errno : ENOSPC);
    done += static_cast<int32_t>(n);
  }
  return done;
}

int64_t TSafeFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  return ::lseek(handle_, offset, whence);
}

void TSafeFileStream::SetSize(int64_t size) {
  const int64_t here = Position();
  if (::ftruncate(handle_, size) != 0) raise_write_error(errno);
  if (here > size) Seek(size, soBeginning);
}

void TSafeFileStream::Commit() {
  if (file_->committed()) return;
  try {
    file_->commit();
  } catch (const pvarn::file_error& e) {
    RaiseFileError(e);
  }
}

void TSafeFileStream::raise_write_error(int error) const {
  RaiseFileError(pvarn::file_error::of_file(pvarn::file_error::step::write, target_, error));
}
