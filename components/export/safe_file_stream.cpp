#include "components/export/safe_file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/classes/filer_const.h"
#include "platform/rtl/exception.h"

namespace {

constexpr const char* kCannotWrite = "Cannot write file \"%s\". %s";

AnsiString reason(int error) {
  return AnsiString(std::strerror(error));
}

// The process's file-creation mask, read without changing it.
mode_t current_umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0)
      return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  return 022;
}

}  // namespace

TSafeFileStream::TSafeFileStream(const AnsiString& target) : target_(target) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base =
      slash == std::string::npos ? std::string(target) : target.substr(slash + 1);
  std::string pattern = folder + "." + base + ".XXXXXX";
  handle_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (handle_ < 0) {
    const int error = errno;
    throw EFCreateError(SFCreateError, {target, reason(error)});
  }
  temp_ = pattern;
}

TSafeFileStream::~TSafeFileStream() {
  if (handle_ >= 0) ::close(handle_);
  if (!committed_) ::unlink(temp_.c_str());
}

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
  if (committed_) return;
  struct stat existing {};
  const mode_t mode = ::stat(target_.c_str(), &existing) == 0 ? (existing.st_mode & 07777)
                                                              : (0666 & ~current_umask());
  if (::fchmod(handle_, mode) != 0 || ::fsync(handle_) != 0 ||
      std::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    throw EWriteError(kCannotWrite, {target_, reason(error)});
  }
  committed_ = true;
}
