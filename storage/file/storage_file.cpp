#include "storage/file/storage_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <vector>

#include "storage/file/micro_writer.h"
#include "storage/file/raw_fd_stream.h"
#include "support/pvarn/system_error.h"

namespace KVOLAP {
namespace {

// The process's umask, read without changing it; 022 when the system does not tell.
mode_t current_umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0)
      return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  return 022;
}

// A new file in the target's folder, deleted unless it was renamed over the target.
class sibling_file {
 public:
  explicit sibling_file(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    std::string pattern = folder + (slash == std::string::npos ? "/" : "") + "~olapXXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) throw pvarn::posix_error(errno);
    name_ = name.data();
  }
  ~sibling_file() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(name_.c_str());
  }
  sibling_file(const sibling_file&) = delete;
  sibling_file& operator=(const sibling_file&) = delete;

  int fd() const { return fd_; }
  // Flushes, closes and renames the file over the target.
  void commit(const std::string& target, mode_t mode) {
    if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) throw pvarn::posix_error(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw pvarn::posix_error(errno);
    if (std::rename(name_.c_str(), target.c_str()) != 0) throw pvarn::posix_error(errno);
    kept_ = true;
  }

 private:
  std::string name_;
  int fd_ = -1;
  bool kept_ = false;
};

}  // namespace

void save_storage_file(const std::string& path, HyperCube& cube, std::uint32_t mode,
                       MicroAttrWriter* attrs) {
  MicroWriter writer(cube, mode);
  struct stat existing;
  const mode_t permissions =
      ::stat(path.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0666 & ~current_umask();
  sibling_file file(path);
  raw_fd_ostream out(file.fd());
  writer.save(out, attrs);
  file.commit(path, permissions);
}

PTDirectSmartPtr<MicroStorage> load_storage_file(const std::string& path, MicroAttrReader* reader) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw pvarn::posix_error(errno);
  struct closer {
    int fd;
    ~closer() { ::close(fd); }
  } guard{fd};
  raw_fd_istream in(fd);
  return PTDirectSmartPtr<MicroStorage>(new MicroStorage(in, reader));
}

}  // namespace KVOLAP
