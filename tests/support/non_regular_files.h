// Files that are not regular files, for the tests of saves onto them and
// reads from them: a folder, a FIFO, a Unix socket and a character device
// (a copy of the system's null device, which only a process allowed to make
// device nodes, as root usually is, can make).
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>

namespace test_support {

enum class non_regular_kind { folder, fifo, socket, device };
constexpr non_regular_kind kNonRegularKinds[] = {non_regular_kind::folder, non_regular_kind::fifo,
                                                 non_regular_kind::socket, non_regular_kind::device};

inline const char* kind_name(non_regular_kind kind) {
  switch (kind) {
    case non_regular_kind::folder:
      return "folder";
    case non_regular_kind::fifo:
      return "fifo";
    case non_regular_kind::socket:
      return "socket";
    case non_regular_kind::device:
      break;
  }
  return "device";
}

inline std::ostream& operator<<(std::ostream& out, non_regular_kind kind) {
  return out << kind_name(kind);
}
inline std::string kind_test_name(const testing::TestParamInfo<non_regular_kind>& test) {
  return kind_name(test.param);
}

// What a save's error says of the kind, after the file's name.
inline std::string refusal_of(non_regular_kind kind) {
  const char* what = kind == non_regular_kind::folder   ? "a folder"
                     : kind == non_regular_kind::fifo   ? "a FIFO (named pipe)"
                     : kind == non_regular_kind::socket ? "a socket"
                                                        : "a character device";
  return std::string(". It is ") + what +
         "; a save replaces only a regular file or makes a new one";
}

// What a read's error says of the kind, after the file's name.
inline std::string read_refusal_of(non_regular_kind kind) {
  const std::string save = refusal_of(kind);
  return save.substr(0, save.find(';')) + "; a read takes only a regular file";
}

// Makes a file of kind at path; false with errno when the system refuses.
inline bool make_non_regular(non_regular_kind kind, const std::string& path) {
  switch (kind) {
    case non_regular_kind::folder:
      return ::mkdir(path.c_str(), 0755) == 0;
    case non_regular_kind::fifo:
      return ::mkfifo(path.c_str(), 0644) == 0;
    case non_regular_kind::socket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (path.size() >= sizeof address.sun_path) return false;
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (fd < 0) return false;
      const bool bound =
          ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
      ::close(fd);
      return bound;
    }
    case non_regular_kind::device:
      break;
  }
  return ::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
}

// Makes a file of kind at path for the test in hand, or ends that test:
// skipped where the system does not let it make device nodes, failed for
// any other refusal.
#define MAKE_NON_REGULAR_OR_SKIP(kind, path)                                                  \
  do {                                                                                       \
    if (!::test_support::make_non_regular((kind), (path))) {                                 \
      const int make_error = errno;                                                          \
      if ((kind) == ::test_support::non_regular_kind::device &&                              \
          (make_error == EPERM || make_error == EACCES))                                     \
        GTEST_SKIP() << "no device nodes here: " << std::strerror(make_error);               \
      FAIL() << std::strerror(make_error);                                                   \
    }                                                                                        \
  } while (false)

// Every name under folder with what identifies it: its kind, node, device
// number and mode, and a regular file's contents or a link's text. Nothing
// is opened but regular files.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    struct stat st;
    if (::lstat(entry.path().c_str(), &st) != 0) continue;
    std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_ino) + " " +
                       std::to_string(st.st_rdev);
    if (S_ISLNK(st.st_mode)) {
      what += " -> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (S_ISREG(st.st_mode)) {
      std::ifstream in(entry.path(), std::ios::binary);
      what += " " + std::string(std::istreambuf_iterator<char>(in), {});
    }
    all[entry.path().string()] = what;
  }
  return all;
}

}  // namespace test_support
