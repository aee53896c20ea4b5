// Following a path's symbolic links as the system follows them, one name at
// a time, but for one rule that holds whatever the system's own link
// protection says: in a folder that is sticky and writable by others (as
// /tmp is), a link is followed only when it belongs to the user or to the
// folder's owner. Any other link there ends the walk with an error naming
// the link. What the walk finds is a folder, held open, and a name in it,
// which no later change of a name on the way can swap for another.
#pragma once

#include <string>

namespace pvarn {

// What the file at the end of the path is for: the wording of the errors
// (a save's "create", "a save does not follow it", "a save replaces only a
// regular file"; a read's "open", "a read does not follow it", "a read
// takes only a regular file").
enum class link_use { save, read };

// Where a path leads: a folder and a name in it.
struct place {
  int folder;        // O_PATH, the caller's to close
  std::string name;  // never "." or ".."
  std::string path;  // the target, or what its links made of it
};

// The place of target with its links followed. The name there is a regular
// file or none. Throws file_error naming the file at the end of the links
// (or the link not followed) when a name on the way cannot be looked at,
// a link is another user's in a shared folder, or the end is no regular
// file. Never opens the file itself.
place walk_links(const std::string& target, link_use use);

}  // namespace pvarn
