/*
 * Allocates header and bytes as one block, refusing sizes whose sum would overflow.
 */
#include "support/pvarn/buffer.h"

#include <cstdint>
#include <cstring>
#include <new>

PBuffer::buf* PBuffer::buf::create(std::size_t size) {
  if (size > SIZE_MAX - header_size()) throw std::bad_alloc();
  void* block = ::operator new(header_size() + size);
  buf* b = ::new (block) buf();
  std::memset(b->data(), 0, size);
  return b;
}
