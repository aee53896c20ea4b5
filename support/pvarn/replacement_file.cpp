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
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <utility>

#include "support/pvarn/link_walk.h"
#include "support/pvarn/system_error.h"

namespace pvarn {

file_system_calls save_calls = {
    [](int folder) { return ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); },
    [](int fd, int operation) { return ::flock(fd, operation); },
};

namespace {

using step = file_error::step;

constexpr char kMark[] = ".~olap-";
constexpr std::size_t kRandomLength = 12;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// The first bytes of a cube storage, the library's own file format.
constexpr char kSignature[] = "YM\r\n";
constexpr std::size_t kSignatureSize = sizeof kSignature - 1;
// Names tried before a save gives up: each is new with near certainty.
constexpr int kAttempts = 100;
// The room a temporary's name leaves for the target's name.
constexpr std::size_t kNameRoom = NAME_MAX - 1 - (sizeof kMark - 1) - kRandomLength;
constexpr std::uint64_t kWritebackStep = 8u << 20;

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
  char head[kSignatureSize];
  return ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
         std::memcmp(head, kSignature, sizeof head) == 0;
}

// Removes the temporaries of folder named prefix and a random part that
// saves ended by a crash left (see the header). A file with another link
// (the target among them) is never one.
void remove_stale_temporaries(int folder, const std::string& prefix) {
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return;
  }
  const uid_t me = ::geteuid();
  while (const dirent* entry = ::readdir(dir)) {
    if (!is_temp_name(entry->d_name, prefix)) continue;
    struct stat named;
    if (::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode) || named.st_uid != me || named.st_nlink != 1)
      continue;
    const int fd =
        ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, still;
    // Held by a living save, or on a file system without locks: not provably stale.
    if (::fstat(fd, &held) == 0 && same_file(held, named) &&
        save_calls.lock(fd, LOCK_EX | LOCK_NB) == 0 && holds_ours(fd, held) &&
        ::fstatat(folder, entry->d_name, &still, AT_SYMLINK_NOFOLLOW) == 0 &&
        same_file(still, held) && still.st_nlink == 1)
      ::unlinkat(folder, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

// A new file of folder named prefix and a random part, locked where the
// file system has locks and starting with the signature; -1 with errno
// when none can be made.
int open_named_temporary(int folder, const std::string& prefix, std::string& name) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    name = prefix + random_part();
    const int fd =
        ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    take_lock(fd);
    // Another save's clean-up may have taken the new file before it was
    // locked: then its name is no longer this file's, and a new one is made.
    struct stat opened, named;
    if (::fstat(fd, &opened) == 0 &&
        ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        same_file(opened, named)) {
      if (::pwrite(fd, kSignature, kSignatureSize, 0) == static_cast<ssize_t>(kSignatureSize))
        return fd;
      const int error = errno;
      ::unlinkat(folder, name.c_str(), 0);
      ::close(fd);
      errno = error ? error : ENOSPC;
      return -1;
    }
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

// True with st when name in folder is a regular file, false when there is
// none; file_error (write) naming path when it is anything else or cannot
// be looked at. Never follows or opens it.
bool holds_replaceable(int folder, const std::string& name, const std::string& path,
                       struct stat& st) {
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return false;
    throw file_error::of_file(step::write, path, errno);
  }
  if (!S_ISREG(st.st_mode)) throw file_error::of_unreplaceable(step::write, path, st.st_mode);
  return true;
}

}  // namespace

mode_t new_file_mode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  return 0644;
}

replacement_file::replacement_file(const std::string& target) {
  static_assert(kHead == kSignatureSize);
  place where = walk_links(target, link_use::save);
  folder_ = where.folder;
  name_ = std::move(where.name);
  path_ = std::move(where.path);
  fd_ = save_calls.open_unnamed(folder_);
  if (fd_ >= 0) {
    take_lock(fd_);  // held once the file has a name
    return;
  }
  const int error = errno;
  if (!unnamed_files_unsupported(error)) {
    close_all();
    throw file_error::of_file(step::create, path_, error);
  }
  const std::string prefix = temp_prefix(name_);
  remove_stale_temporaries(folder_, prefix);
  fd_ = open_named_temporary(folder_, prefix, temporary_);
  if (fd_ < 0) {
    const int failure = errno;
    temporary_.clear();
    close_all();
    throw file_error::of_file(step::create, path_, failure);
  }
  keeps_head_ = true;
}

replacement_file::~replacement_file() {
  if (!committed_ && !temporary_.empty()) ::unlinkat(folder_, temporary_.c_str(), 0);
  close_all();
}

void replacement_file::close_all() {
  if (fd_ >= 0) ::close(fd_);
  if (folder_ >= 0) ::close(folder_);
  fd_ = folder_ = -1;
}

int replacement_file::write(const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  if (n == 0) return 0;
  if (keeps_head_) {
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0) return errno;
    if (static_cast<std::size_t>(at) < kHead) {
      const std::size_t in_head = std::min(n, kHead - static_cast<std::size_t>(at));
      std::memcpy(head_ + at, p, in_head);
      p += in_head;
      n -= in_head;
      head_size_ = std::max(head_size_, static_cast<std::size_t>(at) + in_head);
      if (::lseek(fd_, at + static_cast<off_t>(in_head), SEEK_SET) < 0) return errno;
    }
    if (n > 0) head_size_ = kHead;
  }
  std::size_t done = 0;
  while (done < n) {
    const ssize_t put = ::write(fd_, p + done, n - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return put < 0 ? errno : ENOSPC;
    done += static_cast<std::size_t>(put);
  }
  written_ += done;
  if (written_ - flushed_ >= kWritebackStep) {
    // Starts the disk writes now, so that the commit's fsync finds little
    // left to wait for. Only a hint: a file system that cannot start the
    // writes now syncs them at the commit.
    ::sync_file_range(fd_, static_cast<off_t>(flushed_), static_cast<off_t>(written_ - flushed_),
                      SYNC_FILE_RANGE_WRITE);
    flushed_ = written_;
  }
  return 0;
}

ssize_t replacement_file::read(void* buffer, std::size_t n) {
  char* p = static_cast<char*>(buffer);
  std::size_t done = 0;
  if (keeps_head_) {
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0) return -1;
    if (static_cast<std::size_t>(at) < head_size_) {
      done = std::min(n, head_size_ - static_cast<std::size_t>(at));
      std::memcpy(p, head_ + at, done);
      if (::lseek(fd_, at + static_cast<off_t>(done), SEEK_SET) < 0) return -1;
    }
    if (static_cast<std::size_t>(at) + done < kHead) return static_cast<ssize_t>(done);
  }
  while (done < n) {
    const ssize_t got = ::read(fd_, p + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

off_t replacement_file::seek(off_t offset, int whence) {
  // Data shorter than the signature end before it does on disk.
  if (keeps_head_ && whence == SEEK_END && head_size_ < kHead)
    return ::lseek(fd_, static_cast<off_t>(head_size_) + offset, SEEK_SET);
  return ::lseek(fd_, offset, whence);
}

int replacement_file::resize(off_t size) {
  if (keeps_head_ && size >= 0 && static_cast<std::size_t>(size) < kHead) {
    std::fill(head_ + size, head_ + kHead, 0);
    head_size_ = static_cast<std::size_t>(size);
    size = kHead;
  } else if (keeps_head_ && size >= 0) {
    head_size_ = kHead;
  }
  return ::ftruncate(fd_, size) == 0 ? 0 : errno;
}

void replacement_file::commit() {
  struct stat existing;
  const mode_t mode = holds_replaceable(folder_, name_, path_, existing) ? existing.st_mode & 0777
                                                                         : new_file_mode();
  if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0)
    throw file_error::of_file(step::write, path_, errno);
  if (keeps_head_) {
    // The data's own first bytes take the signature's place only now, so
    // that a save killed before leaves a temporary provably its own.
    errno = 0;
    if (::pwrite(fd_, head_, head_size_, 0) != static_cast<ssize_t>(head_size_) ||
        (head_size_ < kHead && ::ftruncate(fd_, static_cast<off_t>(head_size_)) != 0) ||
        ::fdatasync(fd_) != 0)
      throw file_error::of_file(step::write, path_, errno ? errno : ENOSPC);
    keeps_head_ = false;
  }
  if (temporary_.empty()) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    const std::string prefix = temp_prefix(name_);
    for (int attempt = 0; temporary_.empty(); ++attempt) {
      std::string name = prefix + random_part();
      if (::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        temporary_ = std::move(name);
      else if (errno != EEXIST || attempt + 1 == kAttempts)
        throw file_error::of_file(step::write, path_, errno);
    }
  }
  // Again at the last moment: what took the target's place meanwhile is
  // never replaced either.
  holds_replaceable(folder_, name_, path_, existing);
  if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0)
    throw file_error::of_file(step::write, path_, errno);
  committed_ = true;
}

}  // namespace pvarn
