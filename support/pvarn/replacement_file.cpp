#include "support/pvarn/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

#include "support/pvarn/system_error.h"

namespace pvarn {

file_system_calls save_calls = {
    [](const char* folder) { return ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); },
    [](int fd, int operation) { return ::flock(fd, operation); },
};

namespace {

using step = file_error::step;

constexpr char kMark[] = ".~olap-";
constexpr std::size_t kRandomLength = 12;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// The first bytes of a cube storage, the library's own file format.
constexpr char kSignature[] = "YM\r\n";
// Names tried before a save gives up: each is new with near certainty.
constexpr int kAttempts = 100;
constexpr int kMaxLinks = 40;
// The room a temporary's name leaves for the target's name.
constexpr std::size_t kNameRoom = NAME_MAX - 1 - (sizeof kMark - 1) - kRandomLength;

std::string random_part() {
  unsigned char bytes[kRandomLength];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    std::random_device device;
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(device());
  }
  std::string part;
  for (const unsigned char b : bytes) part += kLetters[b % (sizeof kLetters - 1)];
  return part;
}

// The folder of path with its final '/', "./" for a bare name.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// "." and the target's name (its first whole characters when it is long) and the mark.
std::string temp_prefix(const std::string& target_name) {
  std::size_t keep = std::min(target_name.size(), kNameRoom);
  while (keep > 0 && keep < target_name.size() &&
         (static_cast<unsigned char>(target_name[keep]) & 0xC0) == 0x80)
    --keep;
  return "." + target_name.substr(0, keep) + kMark;
}

bool is_temp_name(const char* entry, const std::string& prefix) {
  if (std::strncmp(entry, prefix.c_str(), prefix.size()) != 0) return false;
  const char* random = entry + prefix.size();
  if (std::strlen(random) != kRandomLength) return false;
  for (const char* p = random; *p; ++p)
    if (!std::strchr(kLetters, *p)) return false;
  return true;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

// The file that a save to target replaces: target, or where its chain of
// symbolic links ends.
std::string followed_links(const std::string& target) {
  std::string path = target;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n <= 0) throw file_error::of_file(step::create, target, n < 0 ? errno : ENOENT);
    if (static_cast<std::size_t>(n) == link.size())
      throw file_error::of_file(step::create, target, ENAMETOOLONG);
    link.resize(static_cast<std::size_t>(n));
    path = link.front() == '/' ? link : folder_of(path) + link;
  }
  throw file_error::of_file(step::create, target, ELOOP);
}

bool unnamed_files_unsupported(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Locks fd for as long as it is open. A file system without locks (ENOLCK,
// for one) leaves it unlocked: the save goes on.
void take_lock(int fd) {
  while (save_calls.lock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

// Empty, or starting with the library's signature.
bool holds_ours(int fd, const struct stat& st) {
  if (st.st_size == 0) return true;
  char head[sizeof kSignature - 1];
  return ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
         std::memcmp(head, kSignature, sizeof head) == 0;
}

// Removes the temporaries of folder named prefix and a random part that
// saves ended by a crash left (see the header). A file with another link
// (the target among them) is never one.
void remove_stale_temporaries(const std::string& folder, const std::string& prefix) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const int dir_fd = ::dirfd(dir);
  const uid_t me = ::geteuid();
  while (const dirent* entry = ::readdir(dir)) {
    if (!is_temp_name(entry->d_name, prefix)) continue;
    struct stat named;
    if (::fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode) || named.st_uid != me || named.st_nlink != 1)
      continue;
    const int fd =
        ::openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, still;
    // Held by a living save, or on a file system without locks: not provably stale.
    if (::fstat(fd, &held) == 0 && same_file(held, named) &&
        save_calls.lock(fd, LOCK_EX | LOCK_NB) == 0 && holds_ours(fd, held) &&
        ::fstatat(dir_fd, entry->d_name, &still, AT_SYMLINK_NOFOLLOW) == 0 &&
        same_file(still, held) && still.st_nlink == 1)
      ::unlinkat(dir_fd, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

// A new file named prefix and a random part, locked where the file system
// has locks; -1 with errno when none can be made.
int open_named_temporary(const std::string& prefix, std::string& name) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    name = prefix + random_part();
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    take_lock(fd);
    // Another save's clean-up may have taken the new file before it was
    // locked: then its name is no longer this file's, and a new one is made.
    struct stat opened, named;
    if (::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 && same_file(opened, named))
      return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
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
  const int fd = save_calls.open_unnamed(folder.c_str());
  if (fd >= 0) return fd;
  if (unnamed_files_unsupported(errno)) {
    // A name no save's clean-up looks at, gone as soon as the file is open.
    const std::string prefix =
        (folder.empty() || folder.back() == '/' ? folder : folder + "/") + kMark;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      const std::string name = prefix + random_part();
      const int named =
          ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (named >= 0) {
        ::unlink(name.c_str());
        return named;
      }
      if (errno != EEXIST) break;
    }
  }
  throw file_error::of_temporary(step::create, folder, errno);
}

replacement_file::replacement_file(const std::string& target)
    : target_(target), path_(followed_links(target)), folder_(folder_of(path_)) {
  fd_ = save_calls.open_unnamed(folder_.c_str());
  if (fd_ >= 0) {
    take_lock(fd_);  // held once the file has a name
    return;
  }
  if (!unnamed_files_unsupported(errno)) throw file_error::of_file(step::create, target_, errno);
  const std::string prefix = temp_prefix(name_of(path_));
  remove_stale_temporaries(folder_, prefix);
  fd_ = open_named_temporary(folder_ + prefix, name_);
  if (fd_ < 0) throw file_error::of_file(step::create, target_, errno);
}

replacement_file::~replacement_file() {
  if (!committed_ && !name_.empty()) ::unlink(name_.c_str());
  if (fd_ >= 0) ::close(fd_);
}

void replacement_file::commit() {
  struct stat existing;
  const mode_t mode =
      ::stat(path_.c_str(), &existing) == 0 ? existing.st_mode & 07777 : new_file_mode();
  if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0)
    throw file_error::of_file(step::write, target_, errno);
  if (name_.empty()) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    const std::string prefix = folder_ + temp_prefix(name_of(path_));
    for (int attempt = 0; name_.empty(); ++attempt) {
      std::string name = prefix + random_part();
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        name_ = std::move(name);
      else if (errno != EEXIST || attempt + 1 == kAttempts)
        throw file_error::of_file(step::write, target_, errno);
    }
  }
  if (std::rename(name_.c_str(), path_.c_str()) != 0)
    throw file_error::of_file(step::write, target_, errno);
  committed_ = true;
}

}  // namespace pvarn
