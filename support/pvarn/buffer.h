// Counted byte buffers.
//
// PBuffer::buf is a counted block of zero-filled bytes allocated in one piece
// with its counter; holders share it through PTDirectSmartPtr<PBuffer::buf>
// and copy it before writing while it is shared.
#pragma once

#include <cstddef>

#include "support/pvarn/smart_ptr.h"

class PBuffer {
 public:
  class buf : public PTRefCountImp<PInterlockedCounter> {
   public:
    // A new buffer of `size` zero bytes, count 0.
    static buf* create(std::size_t size);
    static void operator delete(void* p) { ::operator delete(p); }

    unsigned char* data() { return reinterpret_cast<unsigned char*>(this) + header_size(); }
    const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(this) + header_size(); }

   private:
    buf() = default;
    // The bytes start at the first well-aligned address after the counter part.
    static constexpr std::size_t header_size() {
      constexpr std::size_t align = alignof(std::max_align_t);
      return (sizeof(buf) + align - 1) / align * align;
    }
  };
};
