#include "components/cube/sibling_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/classes/filer_const.h"
#include "platform/rtl/exception.h"

namespace {

mode_t creation_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

sibling_file::sibling_file(const std::string& target) : target_(target) {
  const size_t slash = target.rfind('/');
  std::string pattern =
      (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".zcube~XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0)
    throw EFCreateError(SFCreateError, {AnsiString(target), AnsiString(std::strerror(errno))});
  ::close(fd);
  name_.assign(name.data());
  out_.open(name_, std::ios::binary | std::ios::trunc);
  if (!out_) {
    std::remove(name_.c_str());
    throw EFCreateError(SFCreateError, {AnsiString(target), AnsiString(std::strerror(errno))});
  }
}

sibling_file::~sibling_file() {
  if (committed_) return;
  out_.close();
  std::remove(name_.c_str());
}

void sibling_file::commit() {
  out_.flush();
  out_.close();
  struct stat st;
  const mode_t mode = ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : creation_mode();
  if (out_.fail() || ::chmod(name_.c_str(), mode) != 0 ||
      std::rename(name_.c_str(), target_.c_str()) != 0)
    throw EWriteError(AnsiString("Error writing \"" + target_ + "\". ") + std::strerror(errno));
  committed_ = true;
}
