// A dimension's distinct values in one shared counted block: value i lies at
// byte i * element_size. An array of texts holds the texts itself, behind the
// value area, and its pointers point into the same block. Copies share the
// block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/pvarn/buffer.h"
#include "support/pvarn/smart_ptr.h"

namespace KVOLAP {

struct DataArray {
  std::uint32_t element_size = 0;
  std::uint32_t element_count = 0;
  std::uint32_t area_size = 0;           // bytes of the value area at the block's start
  std::size_t byte_size = 0;             // bytes of the whole block
  PTDirectSmartPtr<PBuffer::buf> bytes;  // null when byte_size is 0

  // A zeroed block of `size` bytes (none for 0).
  void allocate(std::size_t size) {
    byte_size = size;
    bytes = size ? PBuffer::buf::create(size) : nullptr;
  }
  unsigned char* data() const { return bytes ? bytes->data() : nullptr; }
};

}  // namespace KVOLAP
