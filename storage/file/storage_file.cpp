#include "storage/file/storage_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "storage/file/micro_writer.h"
#include "storage/file/raw_fd_stream.h"
#include "support/pvarn/regular_file.h"
#include "support/pvarn/replacement_file.h"
#include "support/pvarn/system_error.h"

namespace KVOLAP {

void save_storage_file(const std::string& path, HyperCube& cube, std::uint32_t mode,
                       MicroAttrWriter* attrs) {
  MicroWriter writer(cube, mode);
  pvarn::replacement_file file(path);
  raw_replacement_ostream out(file);
  try {
    writer.save(out, attrs);
  } catch (...) {
    // The writer stops at a failed write with an error of its own, which
    // knows neither the file nor the reason.
    if (out.error())
      throw pvarn::file_error::of_file(pvarn::file_error::step::write, file.path(), out.error());
    throw;
  }
  file.commit();
}

PTDirectSmartPtr<MicroStorage> load_storage_file(const std::string& path, MicroAttrReader* reader) {
  const int fd = pvarn::open_regular_file(path, O_RDONLY);
  struct closer {
    int fd;
    ~closer() { ::close(fd); }
  } guard{fd};
  raw_fd_istream in(fd, path);
  return PTDirectSmartPtr<MicroStorage>(new MicroStorage(in, reader));
}

}  // namespace KVOLAP
