// replacement_file: the new contents of a file, written where a crash can
// leave nothing behind.
//
// The target's path is resolved here one name at a time, with its symbolic
// links followed as the system follows them, but for one rule that holds
// whatever the system's own link protection says: in a folder that is sticky
// and writable by others (as /tmp is), a link is followed only when it
// belongs to the saving user or to the folder's owner. Any other link there
// ends the save with an error naming the link, before anything is touched.
// The save then works in the folder so found, which no later change of a
// name on the way can swap for another.
//
// The data go to a file of that folder that has no name (O_TMPFILE) until
// commit links it in under a temporary name and renames that over the
// target, so a save killed at any point leaves the old file whole and, but
// for the instant between the link and the rename, no file of its own.
//
// Where the folder's file system has no unnamed files, the file has a
// temporary name from the start, of a form no user picks: "." and the
// target's name, ".~olap-" and twelve random letters or digits. Until the
// commit its first bytes on disk are the cube storage's signature, whatever
// the data (their own first bytes wait here and are put in place just before
// the rename), so a save killed before the commit leaves a file that is
// provably its own. Such a save first removes what is provably a temporary
// of the same target that a killed save left: a name of that form, a regular
// file of this user with no other link, held locked by no process, empty or
// starting with that signature. Nothing else is ever removed, and nothing at
// all where unnamed files served. Only a save killed in the instant between
// putting the first bytes back and the rename leaves a temporary that stays.
// A temporary in use is locked (flock); where the file system has no locks
// the save goes on without, and then no temporary can be proved stale.
//
// A target that is a symbolic link stays one: the file it points to
// (through any chain of links) is replaced, in that file's folder, or made
// when the link dangles. Only a regular file is ever replaced: where the
// end of the links is a folder, a FIFO, a socket or a device, the save ends
// with an error naming it before anything is touched, and the commit looks
// again at what it is about to replace, so that nothing else that took the
// target's place meanwhile is replaced either. Neither look follows or
// opens the file. Other hard links of the target keep the old
// contents, as the new contents are a new file. That file belongs to the
// saving user, with the group the folder gives new files, and takes the old
// file's permission bits 0777 (never setuid, setgid or sticky). Every error
// names the file at the end of the links, the one the system refused, or
// the link that a save does not follow. Not copyable; one thread at a time.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace pvarn {

class replacement_file {
 public:
  // Opens the new file (mode 0600 until the commit). file_error (create)
  // naming the file when the folder takes no new file, a link on the way
  // is another user's in a shared folder, or the target is not a regular
  // file.
  explicit replacement_file(const std::string& target);
  // Closes the file; without a commit, nothing of it remains.
  ~replacement_file();
  replacement_file(const replacement_file&) = delete;
  replacement_file& operator=(const replacement_file&) = delete;

  // The file replaced: the target with its links followed, as errors name it.
  const std::string& path() const { return path_; }

  // The file's data, as read(2), lseek(2) and ftruncate(2) would see them on
  // a file of their own. write puts all n bytes (0, else the errno of the
  // failure); resize answers 0 or an errno.
  int write(const void* data, std::size_t n);
  ssize_t read(void* buffer, std::size_t n);
  off_t seek(off_t offset, int whence);
  int resize(off_t size);

  // Gives the file the replaced file's permission bits 0777 (those of a new
  // file when there is none), writes it to disk and puts it in its place.
  // file_error (write) naming the file when that fails or the target is no
  // longer a regular file (or none); the old file is then as it was. Afterwards the calls above work on the file in its place.
  void commit();
  bool committed() const { return committed_; }

 private:
  static constexpr std::size_t kHead = 4;  // the signature's length

  void close_all();

  std::string path_;
  int folder_ = -1;        // the folder of the file replaced (O_PATH)
  std::string name_;       // the file's name in it
  std::string temporary_;  // the temporary's name while it has one
  int fd_ = -1;
  bool committed_ = false;
  // Where a named temporary stands on disk for the data: their first bytes.
  bool keeps_head_ = false;
  unsigned char head_[kHead] = {};
  std::size_t head_size_ = 0;  // the data's size, up to kHead
  std::uint64_t written_ = 0;
  std::uint64_t flushed_ = 0;  // bytes whose disk writes were started
};

// The mode of a file newly made by this process: 0666 less the umask.
mode_t new_file_mode();

// The two requests of a save that a file system may refuse. Tests put in
// their own to play file systems without unnamed files or without locks.
struct file_system_calls {
  // openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)
  int (*open_unnamed)(int folder);
  // flock(fd, operation)
  int (*lock)(int fd, int operation);
};
extern file_system_calls save_calls;

}  // namespace pvarn
