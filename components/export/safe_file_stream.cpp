#include "components/export/safe_file_stream.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/classes/filer_const.h"
#include "platform/rtl/exception.h"
#include "support/pvarn/replacement_file.h"
#include "support/pvarn/system_error.h"

namespace {

constexpr const char* kCannotWrite = "Cannot write file \"%s\". %s";

AnsiString reason(int error) {
  return AnsiString(std::strerror(error));
}

}  // namespace

TSafeFileStream::TSafeFileStream(const AnsiString& target) : target_(target) {
  try {
    file_ = std::make_unique<pvarn::replacement_file>(target);
  } catch (const pvarn::posix_error& e) {
    throw EFCreateError(SFCreateError, {target, reason(e.code())});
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
    if (n <= 0) break;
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
  if (::ftruncate(handle_, size) != 0) {
    const int error = errno;
    throw EWriteError(kCannotWrite, {target_, reason(error)});
  }
  if (here > size) Seek(size, soBeginning);
}

void TSafeFileStream::Commit() {
  if (file_->committed()) return;
  try {
    file_->commit();
  } catch (const pvarn::posix_error& e) {
    throw EWriteError(kCannotWrite, {target_, reason(e.code())});
  }
}
