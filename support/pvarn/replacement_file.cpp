#include "support/pvarn/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include "support/pvarn/system_error.h"

namespace pvarn {
namespace {

constexpr char kTempPrefix[] = "~olap";
constexpr std::size_t kTempSuffix = 6;
constexpr char kTempLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool is_temp_name(const char* name) {
  const std::size_t prefix = sizeof kTempPrefix - 1;
  if (std::strncmp(name, kTempPrefix, prefix) != 0 || std::strlen(name) != prefix + kTempSuffix) return false;
  for (const char* p = name + prefix; *p; ++p)
    if (!std::strchr(kTempLetters, *p)) return false;
  return true;
}

std::string fresh_temp_name(const std::string& folder) {
  thread_local std::mt19937_64 rng{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  std::string name = folder + kTempPrefix;
  for (std::size_t i = 0; i < kTempSuffix; ++i) name += kTempLetters[rng() % (sizeof kTempLetters - 1)];
  return name;
}

// The folder of target with its final '/', "./" for a bare name.
std::string folder_of(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  return slash == std::string::npos ? std::string("./") : target.substr(0, slash + 1);
}

bool unnamed_files_unsupported(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// A new file named "~olap..." in folder, locked, still under its name.
int open_named_temporary(const std::string& folder, std::string& name) {
  for (;;) {
    name = fresh_temp_name(folder);
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      throw posix_error(errno);
    }
    struct stat opened, named;
    // A concurrent clean-up may take the file before it is locked: then anew.
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &opened) == 0 && ::stat(name.c_str(), &named) == 0 &&
        opened.st_ino == named.st_ino && opened.st_dev == named.st_dev)
      return fd;
    ::close(fd);
  }
}

}  // namespace

mode_t new_file_mode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  return 0644;
}

int open_unnamed_file(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  if (!unnamed_files_unsupported(errno)) throw posix_error(errno);
  std::string name;
  const int named = open_named_temporary(folder.empty() || folder.back() == '/' ? folder : folder + "/", name);
  ::unlink(name.c_str());
  return named;
}

void remove_stale_temporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  const int dir_fd = ::dirfd(dir);
  const uid_t me = ::geteuid();
  while (const dirent* entry = ::readdir(dir)) {
    if (!is_temp_name(entry->d_name)) continue;
    const int fd = ::openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == me &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_ino == held.st_ino && named.st_dev == held.st_dev)
      ::unlinkat(dir_fd, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

replacement_file::replacement_file(const std::string& target) : target_(target), folder_(folder_of(target)) {
  remove_stale_temporaries(folder_);
  fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_EX);  // held once the file has a name
    return;
  }
  if (!unnamed_files_unsupported(errno)) throw posix_error(errno);
  fd_ = open_named_temporary(folder_, name_);
}

replacement_file::~replacement_file() {
  if (!committed_ && !name_.empty()) ::unlink(name_.c_str());
  if (fd_ >= 0) ::close(fd_);
}

void replacement_file::commit() {
  struct stat existing;
  const mode_t mode = ::stat(target_.c_str(), &existing) == 0 ? existing.st_mode & 07777 : new_file_mode();
  if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) throw posix_error(errno);
  if (name_.empty()) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (;;) {
      std::string name = fresh_temp_name(folder_);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        name_ = std::move(name);
        break;
      }
      if (errno != EEXIST) throw posix_error(errno);
    }
  }
  if (std::rename(name_.c_str(), target_.c_str()) != 0) throw posix_error(errno);
  committed_ = true;
}

}  // namespace pvarn
