// replacement_file: the new contents of a file, written where a crash can
// leave nothing behind.
//
// The data go to a file of the target's folder that has no name (O_TMPFILE)
// until commit links it in under a temporary name and renames that over the
// target, so a save killed at any point leaves the old file whole and no
// stray file. Where the folder's file system has no unnamed files, the file
// is named "~olap" plus six characters from the start; such temporaries,
// and those of a save killed between the link and the rename, are removed by
// the next save into that folder. A temporary in use is locked (flock), so a
// save never removes another one's. Not copyable; one thread at a time.
#pragma once

#include <sys/types.h>

#include <string>

namespace pvarn {

class replacement_file {
 public:
  // Removes the folder's stale temporaries and opens the new file (mode
  // 0600 until the commit). posix_error when the folder takes no new file.
  explicit replacement_file(const std::string& target);
  // Closes the file; without a commit, nothing of it remains.
  ~replacement_file();
  replacement_file(const replacement_file&) = delete;
  replacement_file& operator=(const replacement_file&) = delete;

  int descriptor() const { return fd_; }
  // Gives the file the target's permissions (those of a new file when there
  // is no target), writes it to disk and puts it in place of the target.
  // posix_error when that fails; the target is then as it was.
  void commit();
  bool committed() const { return committed_; }

 private:
  std::string target_;
  std::string folder_;
  std::string name_;  // the temporary's name while it has one
  int fd_ = -1;
  bool committed_ = false;
};

// An open read-write file of folder that no other process can reach and that
// vanishes with its descriptor (mode 0600, close-on-exec). posix_error when
// the folder takes no new file.
int open_unnamed_file(const std::string& folder);

// Removes from folder the temporaries that saves ended by a crash left:
// regular files of this user named "~olap" plus six letters or digits that
// no process holds locked.
void remove_stale_temporaries(const std::string& folder);

// The mode of a file newly made by this process: 0666 less the umask.
mode_t new_file_mode();

}  // namespace pvarn
