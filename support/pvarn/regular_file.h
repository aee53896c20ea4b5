// Opening a file by the name a user gave: only a regular file, at the end of
// its links, is ever opened.
//
// A folder, a FIFO, a socket or a device node is refused at once with a
// file_error naming it (the file its links lead to, where the name is a
// link). Its kind is looked at before the open, so that no device is opened
// at all, and again on the file opened, which is opened without waiting:
// a FIFO that nobody writes, even one put in the name's place between the
// two looks, never blocks the caller.
#pragma once

#include <sys/types.h>

#include <string>

namespace pvarn {

// Opens path with flags (O_RDONLY, O_WRONLY or O_RDWR, with O_CREAT,
// O_TRUNC and the like as wanted) and mode for a file it creates; the
// descriptor is close-on-exec and blocking, and the caller's to close.
// Throws file_error naming the file: the system's reason when it cannot be
// opened (step create with O_CREAT, else open); when it is not a regular
// file, 'a read takes only a regular file' for a read-only open (step
// open), the save's 'a save replaces only a regular file or makes a new
// one' otherwise.
int open_regular_file(const std::string& path, int flags, mode_t mode = 0666);

// Throws what open_regular_file throws when path, at the end of its links,
// is there and is not a regular file; opens nothing. Returns quietly for a
// regular file and for a name that cannot be looked at, whose open reports
// why. For readers that open the file by name through another library.
void refuse_unless_regular(const std::string& path, int flags);

}  // namespace pvarn
