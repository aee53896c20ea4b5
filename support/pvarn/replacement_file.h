// replacement_file: the new contents of a file, written where a crash can
// leave nothing behind.
//
// The data go to a file of the target's folder that has no name (O_TMPFILE)
// until commit links it in under a temporary name and renames that over the
// target, so a save killed at any point leaves the old file whole and, but
// for the instant between the link and the rename, no file of its own.
//
// Where the folder's file system has no unnamed files, the file has a
// temporary name from the start, of a form no user picks: "." and the
// target's name, ".~olap-" and twelve random letters or digits. Such a save
// first removes what is provably a temporary of the same target that a
// killed save left: a name of that form, a regular file of this user with
// no other link, held locked by no process, empty or starting with the cube
// storage's signature. Nothing else is ever removed, and nothing at all
// where unnamed files served. A temporary in use is locked (flock); where
// the file system has no locks the save goes on without, and then no
// temporary can be proved stale.
//
// A target that is a symbolic link stays one: the file it points to
// (through any chain of links) is replaced, in that file's folder, or made
// when the link dangles. Other hard links of the target keep the old
// contents, as the new contents are a new file. That file belongs to the
// saving user, with the group the folder gives new files, and takes the old
// file's permission bits. Not copyable; one thread at a time.
#pragma once

#include <sys/types.h>

#include <string>

namespace pvarn {

class replacement_file {
 public:
  // Opens the new file (mode 0600 until the commit). file_error (create)
  // naming target when the folder takes no new file.
  explicit replacement_file(const std::string& target);
  // Closes the file; without a commit, nothing of it remains.
  ~replacement_file();
  replacement_file(const replacement_file&) = delete;
  replacement_file& operator=(const replacement_file&) = delete;

  int descriptor() const { return fd_; }
  // Gives the file the replaced file's permissions (those of a new file when
  // there is none), writes it to disk and puts it in its place. file_error
  // (write) naming the target when that fails; the old file is then as it was.
  void commit();
  bool committed() const { return committed_; }

 private:
  std::string target_;  // as the caller named it
  std::string path_;    // the file replaced: the target with its links followed
  std::string folder_;
  std::string name_;  // the temporary's name while it has one
  int fd_ = -1;
  bool committed_ = false;
};

// An open read-write file of folder that no other process can reach and that
// vanishes with its descriptor (mode 0600, close-on-exec). file_error
// (create, of a temporary) when the folder takes no new file.
int open_unnamed_file(const std::string& folder);

// The mode of a file newly made by this process: 0666 less the umask.
mode_t new_file_mode();

// The two requests of a save that a file system may refuse. Tests put in
// their own to play file systems without unnamed files or without locks.
struct file_system_calls {
  // open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)
  int (*open_unnamed)(const char* folder);
  // flock(fd, operation)
  int (*lock)(int fd, int operation);
};
extern file_system_calls save_calls;

}  // namespace pvarn
