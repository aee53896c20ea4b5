#include "platform/db/sqlite_checked_open.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <forward_list>
#include <mutex>
#include <string>

#include "support/pvarn/link_walk.h"
#include "support/pvarn/regular_file.h"
#include "support/pvarn/system_error.h"

namespace {

using open_call = int (*)(const char* path, int flags, int mode);
using stat_call = int (*)(const char* path, struct stat* st);

// The descriptor that the main database's open takes (-1 once taken), and
// the name SQLite opens it by while the unix VFS opens it.
struct handover {
  int fd;
  const char* name;
};

// Set on this thread only while OpenCheckedDatabase opens a database.
thread_local handover* pending = nullptr;
// Set on this thread only while the unix VFS opens a journal, a log or a
// log's shared-memory index of a checked database; with that database's
// name when the file is its rollback journal, write-ahead log or index.
thread_local bool opening_companion = false;
thread_local const char* companion_of = nullptr;

// The last journal or log refused on this thread: its database and the
// error that names it.
struct refusal {
  std::string database;
  std::string message;
};
thread_local refusal last_refusal;

sqlite3_vfs* unix_vfs = nullptr;
open_call system_open = nullptr;
stat_call system_stat = nullptr;
sqlite3_vfs checked_vfs;
bool installed = false;

// What a checked database's file holds past the unix VFS's own: the methods
// the unix VFS gave it, which its checked methods pass on to, and the
// database's name (SQLite's, kept while the file is open).
struct file_tail {
  const sqlite3_io_methods* unix_methods;
  const char* database;
};
std::size_t tail_offset = 0;

file_tail& tail_of(sqlite3_file* file) {
  return *reinterpret_cast<file_tail*>(reinterpret_cast<char*>(file) + tail_offset);
}

// The unix VFS opens a write-ahead log's shared-memory index by its name
// ("<database>-shm") when it first maps it, outside any xOpen: the index of
// a checked database is opened as its journal and log are.
int map_shared_memory(sqlite3_file* file, int region, int size, int extend, void volatile** at) {
  const file_tail& tail = tail_of(file);
  opening_companion = true;
  companion_of = tail.database;
  const int rc = tail.unix_methods->xShmMap(file, region, size, extend, at);
  opening_companion = false;
  companion_of = nullptr;
  return rc;
}

// The unix VFS's methods with map_shared_memory in place of its own: one
// copy per table it hands out, made once and kept while files may use it.
const sqlite3_io_methods* checked_methods(const sqlite3_io_methods* unix_methods) {
  struct copy {
    const sqlite3_io_methods* unix_methods;
    sqlite3_io_methods checked;
  };
  static std::mutex lock;
  static std::forward_list<copy> copies;
  if (unix_methods->iVersion < 2 || !unix_methods->xShmMap) return unix_methods;
  const std::lock_guard<std::mutex> hold(lock);
  for (const copy& c : copies)
    if (c.unix_methods == unix_methods) return &c.checked;
  copy& made = copies.emplace_front(copy{unix_methods, *unix_methods});
  made.checked.xShmMap = &map_shared_memory;
  return &made.checked;
}

bool handing_over(const char* path) {
  return pending && pending->fd >= 0 && pending->name && std::strcmp(path, pending->name) == 0;
}

// Keeps error, which names the journal or log refused, for the query that
// meets the refusal, and fails the open with code. SQLite calls this:
// nothing is thrown through it.
int refuse(const pvarn::file_error& error, int code) {
  if (companion_of) {
    try {
      last_refusal = {companion_of, error.what()};
    } catch (...) {
      last_refusal = {};
    }
  }
  errno = code;
  return -1;
}

// Refuses the journal or log at path, of the given kind.
int refuse(const char* path, mode_t kind) {
  try {
    return refuse(pvarn::file_error::of_unreadable(pvarn::end_of_links(path), kind), EOPNOTSUPP);
  } catch (...) {
    errno = EOPNOTSUPP;
    return -1;
  }
}

// A journal or log whose name is a link, opened as any file read by name is:
// at the end of its links (SQLite itself would follow none). As SQLite
// writes a log's index, and may make it, through the link, another user's
// link in a folder that others may write is not followed, as a save does
// not follow it.
int open_linked_companion(const char* path, int flags, int mode) {
  try {
    const pvarn::place end = pvarn::walk_links(path, pvarn::link_use::read);
    const int fd = ::openat(end.folder, end.name.c_str(), flags | O_NONBLOCK, mode);
    const int error = errno;
    ::close(end.folder);
    errno = error;
    return fd;
  } catch (const pvarn::file_error& e) {
    return refuse(e, e.code());
  } catch (...) {
    errno = ENOMEM;
    return -1;
  }
}

// A journal or log beside a checked database is a regular file or none: a
// FIFO or device in its place is refused, never waited on.
int open_companion(const char* path, int flags, int mode) {
  struct stat st;
  const bool linked = ::lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
  if (!linked && system_stat(path, &st) == 0 && !S_ISREG(st.st_mode)) return refuse(path, st.st_mode);
  const int fd = linked ? open_linked_companion(path, flags, mode) : system_open(path, flags | O_NONBLOCK, mode);
  if (fd < 0) return fd;
  const bool looked = ::fstat(fd, &st) == 0;
  if (looked && !S_ISREG(st.st_mode)) {
    ::close(fd);
    return refuse(path, st.st_mode);
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (!looked || status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    ::close(fd);
    errno = EOPNOTSUPP;
    return -1;
  }
  return fd;
}

int open_or_hand_over(const char* path, int flags, int mode) {
  if (opening_companion) return open_companion(path, flags, mode);
  if (!handing_over(path)) return system_open(path, flags, mode);
  const int fd = pending->fd;
  pending->fd = -1;
  return fd;
}

// No descriptor that another connection left open stands in for the one
// handed over: the unix VFS looks for those by the name's node.
int stat_or_hide(const char* path, struct stat* st) {
  if (!handing_over(path)) return system_stat(path, st);
  errno = ENOENT;
  return -1;
}

int open_file(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
              int* out_flags) {
  if (!(flags & SQLITE_OPEN_MAIN_DB)) {
    opening_companion = true;
    if (name && (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)))
      companion_of = sqlite3_filename_database(name);
    const int rc = unix_vfs->xOpen(unix_vfs, name, file, flags, out_flags);
    opening_companion = false;
    companion_of = nullptr;
    return rc;
  }
  // Only a database handed over is opened here, never one by its name.
  if (!pending || pending->fd < 0 || !name) return SQLITE_CANTOPEN;
  pending->name = name;
  const int rc = unix_vfs->xOpen(unix_vfs, name, file, flags, out_flags);
  pending->name = nullptr;
  if (rc == SQLITE_OK && file->pMethods) {
    tail_of(file) = {file->pMethods, name};
    file->pMethods = checked_methods(file->pMethods);
  }
  return rc;
}

void install() {
  unix_vfs = sqlite3_vfs_find("unix");
  if (!unix_vfs || unix_vfs->iVersion < 3 || !unix_vfs->xGetSystemCall || !unix_vfs->xSetSystemCall)
    return;
  system_open = reinterpret_cast<open_call>(unix_vfs->xGetSystemCall(unix_vfs, "open"));
  system_stat = reinterpret_cast<stat_call>(unix_vfs->xGetSystemCall(unix_vfs, "stat"));
  if (!system_open || !system_stat) return;
  if (unix_vfs->xSetSystemCall(unix_vfs, "open",
                               reinterpret_cast<sqlite3_syscall_ptr>(&open_or_hand_over)) !=
      SQLITE_OK)
    return;
  if (unix_vfs->xSetSystemCall(unix_vfs, "stat", reinterpret_cast<sqlite3_syscall_ptr>(&stat_or_hide)) !=
      SQLITE_OK) {
    unix_vfs->xSetSystemCall(unix_vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(system_open));
    return;
  }
  checked_vfs = *unix_vfs;
  tail_offset = (static_cast<std::size_t>(unix_vfs->szOsFile) + alignof(file_tail) - 1) /
                alignof(file_tail) * alignof(file_tail);
  checked_vfs.szOsFile = static_cast<int>(tail_offset + sizeof(file_tail));
  checked_vfs.pNext = nullptr;
  checked_vfs.zName = "zerva-checked";
  checked_vfs.xOpen = &open_file;
  installed = sqlite3_vfs_register(&checked_vfs, 0) == SQLITE_OK;
}

}  // namespace

int OpenCheckedDatabase(const std::string& name, int fd, sqlite3** db) {
  *db = nullptr;
  last_refusal = {};
  static std::once_flag once;
  std::call_once(once, install);
  // The unix VFS would close a descriptor of the standard streams and open
  // the name again.
  if (fd >= 0 && fd <= STDERR_FILENO) {
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    fd = high;
  }
  if (!installed || fd < 0) {
    if (fd >= 0) ::close(fd);
    return SQLITE_CANTOPEN;
  }
  handover given{fd, nullptr};
  pending = &given;
  const int rc = sqlite3_open_v2(name.c_str(), db, SQLITE_OPEN_READONLY, checked_vfs.zName);
  pending = nullptr;
  if (given.fd < 0) return rc;
  // SQLite did not take it.
  ::close(given.fd);
  if (rc != SQLITE_OK) return rc;
  sqlite3_close_v2(*db);
  *db = nullptr;
  return SQLITE_CANTOPEN;
}

std::string CompanionRefusal(sqlite3* db) {
  const char* database = db ? sqlite3_db_filename(db, "main") : nullptr;
  if (!database || last_refusal.database != database) return {};
  return last_refusal.message;
}
