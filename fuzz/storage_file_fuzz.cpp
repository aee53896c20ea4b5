// libFuzzer target: loads arbitrary bytes as a cube storage file. A load must
// either succeed or raise a storage error; anything else (another exception,
// a sanitizer report, a hang) is a fault. Built with -DZERVA_FUZZ=ON under
// clang; see "Building by hand" in README.md.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "storage/file/micro_cube.h"
#include "storage/file/micro_storage.h"
#include "support/olap_exception.h"

namespace {

class memory_source final : public pvarn::raw_istream {
 public:
  memory_source(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

 protected:
  std::size_t read_data(void* buffer, std::size_t n) override {
    const std::size_t k = std::min(n, size_ - at_);
    if (k) std::memcpy(buffer, data_ + at_, k);
    at_ += k;
    return k;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Reads whatever the metadata block delivers.
struct draining_reader final : KVOLAP::MicroAttrReader {
  void read(pvarn::raw_istream& in, std::uint32_t) override {
    char buffer[512];
    do in.read(buffer, sizeof buffer);
    while (in.last_count() == sizeof buffer);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  memory_source in(data, size);
  draining_reader reader;
  try {
    PTDirectSmartPtr<KVOLAP::MicroStorage> storage(new KVOLAP::MicroStorage(in, &reader));
    PTDirectSmartPtr<KVOLAP::HyperCube> cube(new KVOLAP::MicroCube(*storage));
  } catch (const KVOLAP::storage_error&) {
  }
  return 0;
}
