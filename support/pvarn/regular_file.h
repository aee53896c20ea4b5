// Opening a file by the name a user gave: only a regular file, at the end of
// its links, is ever opened; and reading it, where a failed read is never
// taken for the end of the file.
//
// Every error names the file at the end of the links, where the name or one
// of its folders is a link (the file the system refused), else the name as
// given. A folder, a FIFO, a socket or a device node is refused at once
// with a file_error naming it. Its kind is looked at before the open, so
// that no device is opened at all, and again on the file opened, which is
// opened without waiting: a FIFO that nobody writes, even one put in the
// name's place between the two looks, never blocks the caller.
#pragma once

#include <sys/types.h>

#include <cstddef>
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

// path resolved to the file at the end of its links (realpath) when it or
// one of its folders is a link and it resolves, else path as given.
std::string end_of_links(const std::string& path);

// Reads at most n bytes from fd, a file opened by the name path, at its
// position: the number read, 0 only at the end of the file. Throws
// file_error (step read) naming path with the system's reason when the read
// fails.
std::size_t read_file(int fd, void* buffer, std::size_t n, const std::string& path);

// Throws what open_regular_file throws when path, at the end of its links,
// is there and is not a regular file; opens nothing. Returns quietly for a
// regular file and for a name that cannot be looked at, whose open reports
// why. For an early refusal, ahead of the open that reads the file.
void refuse_unless_regular(const std::string& path, int flags);

}  // namespace pvarn
