/*
 * Resolves a path by holding an open descriptor for the folder reached so far and a queue of names
 * still to visit. The loop in walk_links opens the front name relative to that descriptor: a
 * folder becomes the current one, a link's text is split by names_of and put at the front of the
 * queue, and a last name that is no link ends the walk. Alongside, entered keeps the spelling of
 * the current folder for the returned path and the errors.
 */
#include "support/pvarn/link_walk.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <utility>

#include "support/pvarn/system_error.h"

namespace pvarn {

namespace {

using step = file_error::step;

constexpr int kMaxLinks = 40;

// The names of path, in order. A path ending in "/" ends in ".", which
// names a folder; "." elsewhere is dropped.
std::deque<std::string> names_of(const std::string& path) {
  // Both "a/b/" and "a/b/." give a, b and "."; "/" gives just ".", while "" and "." give no names
  // at all.
  std::deque<std::string> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string name = path.substr(start, slash - start);
    if (!name.empty() && name != ".") names.push_back(name);
    if (slash == path.size() && (name.empty() || name == ".") && start > 0) names.push_back(".");
    start = slash + 1;
  }
  return names;
}

// The spelling of the folder that name leads to from folder, itself spelled
// "" (the working folder), "/" or with a final "/". A folder on the way
// is never a link, so ".." takes back the last name.
std::string entered(const std::string& folder, const std::string& name) {
  if (name != "..") return folder + name + "/";
  if (folder == "/") return folder;
  // The search starts before the final "/": "a/b/" is cut to "a/", "a/" to "" and "/a/" to "/".
  // With no name to take back, "" becomes "../" and "../" becomes "../../".
  const std::size_t cut = folder.empty() ? std::string::npos : folder.rfind('/', folder.size() - 2);
  const std::string last = folder.substr(cut == std::string::npos ? 0 : cut + 1);
  if (folder.empty() || last == "../") return folder + "../";
  return folder.substr(0, cut == std::string::npos ? 0 : cut + 1);
}

std::string joined(std::string head, const std::deque<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) head += (i ? "/" : "") + names[i];
  return head;
}

// An open descriptor, closed at the end of its scope unless released.
class descriptor {
 public:
  explicit descriptor(int fd = -1) : fd_(fd) {}
  ~descriptor() { reset(); }
  descriptor(const descriptor&) = delete;
  descriptor& operator=(const descriptor&) = delete;
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace

place walk_links(const std::string& target, link_use use) {
  const step failed = use == link_use::save ? step::create : step::open;
  std::deque<std::string> rest = names_of(target);
  std::string done = !target.empty() && target.front() == '/' ? "/" : "";
  bool followed = false;
  // Until a link is followed the target is given back letter for letter; after that the path is
  // rebuilt from done and rest, so both must be up to date at a call.
  const auto spelled = [&] { return followed ? joined(done, rest) : target; };
  descriptor folder(::open(done.empty() ? "." : "/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) throw file_error::of_file(failed, target, errno);
  if (target.empty()) throw file_error::of_file(failed, target, ENOENT);
  const uid_t me = ::geteuid();
  for (int links = 0;;) {
    if (rest.empty()) throw file_error::of_file(failed, spelled(), EISDIR);
    const std::string name = rest.front();
    const bool last = rest.size() == 1;
    if (last && (name == "." || name == ".."))
      throw file_error::of_file(failed, spelled(), EISDIR);
    if (name == ".") {
      rest.pop_front();
      continue;
    }
    // O_NOFOLLOW with O_PATH opens a link itself, so the owner checked and the text read below
    // belong to the same link even if the name is changed meanwhile.
    descriptor entry(::openat(folder.get(), name.c_str(),
                              (name == ".." ? O_DIRECTORY : O_NOFOLLOW) | O_PATH | O_CLOEXEC));
    struct stat st;
    if (entry.get() < 0 || ::fstat(entry.get(), &st) != 0) {
      // A missing last name is a result, not an error: a link to a file that is not there yet
      // gives the place its text names.
      if (last && errno == ENOENT) return {folder.release(), name, spelled()};
      throw file_error::of_file(failed, spelled(), errno);
    }
    if (S_ISLNK(st.st_mode)) {
      struct stat where;
      if (::fstat(folder.get(), &where) != 0)
        throw file_error::of_file(failed, spelled(), errno);
      const bool shared = (where.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
      // In a folder of uid 0, with the caller running as uid 1000, links of 0 and 1000 pass and
      // one of 1001 is refused.
      if (shared && st.st_uid != me && st.st_uid != where.st_uid)
        throw file_error::of_foreign_link(done + name, failed);
      // The 41st link fails, which also ends a circle of links.
      if (++links > kMaxLinks) throw file_error::of_file(failed, spelled(), ELOOP);
      std::string text(PATH_MAX, '\0');
      const ssize_t n = ::readlinkat(entry.get(), "", text.data(), text.size());
      if (n <= 0) throw file_error::of_file(failed, spelled(), n < 0 ? errno : ENOENT);
      if (static_cast<std::size_t>(n) == text.size())
        throw file_error::of_file(failed, spelled(), ENAMETOOLONG);
      text.resize(static_cast<std::size_t>(n));
      rest.pop_front();
      const std::deque<std::string> more = names_of(text);
      // The link's names take its place: with l leading to x/y, the queue l, c becomes x, y, c. A
      // relative text goes on from the current folder, the one that holds the link.
      rest.insert(rest.begin(), more.begin(), more.end());
      followed = true;
      if (text.front() == '/') {
        folder.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        done = "/";
        if (folder.get() < 0) throw file_error::of_file(failed, spelled(), errno);
      }
      continue;
    }
    if (last) {
      // Checked on the entry itself, opened without following it or
      // opening a FIFO or device for reading or writing.
      if (!S_ISREG(st.st_mode))
        throw use == link_use::save ? file_error::of_unreplaceable(failed, spelled(), st.st_mode)
                                    : file_error::of_unreadable(spelled(), st.st_mode);
      return {folder.release(), name, spelled()};
    }
    if (!S_ISDIR(st.st_mode)) throw file_error::of_file(failed, spelled(), ENOTDIR);
    // Without release, entry's destructor would close the descriptor that folder now holds.
    folder.reset(entry.release());
    done = entered(done, name);
    rest.pop_front();
  }
}

}  // namespace pvarn
