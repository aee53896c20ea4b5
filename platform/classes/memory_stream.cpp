/*
 * Implements reading, seeking and writing over one contiguous block of memory. Read and Seek work
 * from the base class's pointer, size and position. The owning class keeps its bytes in a vector
 * and hands the vector's address and size to SetPointer whenever they change, since a resize may
 * move the block.
 */
#include "platform/classes/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/classes/filer_const.h"
#include "platform/rtl/exception.h"

int32_t TCustomMemoryStream::Read(void* buffer, int32_t count) {
  if (count <= 0 || position_ >= size_) return 0;
  // The subtraction is done in 64 bits and the result capped by count, so the casts below lose
  // nothing.
  const int64_t n = std::min<int64_t>(count, size_ - position_);
  std::memcpy(buffer, static_cast<const uint8_t*>(memory_) + position_, static_cast<size_t>(n));
  position_ += n;
  return static_cast<int32_t>(n);
}

int32_t TCustomMemoryStream::Write(const void*, int32_t) { return 0; }

int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  switch (origin) {
    case soBeginning:
      break;
    case soCurrent:
      base = position_;
      break;
    case soEnd:
      base = size_;
      break;
    default:
      throw EStreamError(SInvalidSeekOrigin);
  }
  // A position before the start is refused; the stream stays where it was.
  if (offset < -base) return -1;
  position_ = base + offset;
  return position_;
}

void TCustomMemoryStream::SetPointer(void* memory, int64_t size) {
  memory_ = memory;
  size_ = size;
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  const int64_t end = position_ + count;
  // Grow before taking data_.data(): the resize may move the bytes.
  if (end > Size()) SetSize(end);
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) size = 0;
  try {
    data_.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(SMemoryStreamError);
  } catch (const std::length_error&) {
    throw EOutOfMemory(SMemoryStreamError);
  }
  SetPointer(data_.data(), size);
  if (position_ > size) position_ = size;
}

void TMemoryStream::Clear() {
  data_.clear();
  data_.shrink_to_fit();
  SetPointer(nullptr, 0);
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* stream) {
  stream->SetPosition(0);
  const int64_t size = stream->Size();
  SetSize(size);
  if (size > 0) stream->ReadBuffer(data_.data(), size);
  // SetSize only clamps the position, so an old one inside the new content would survive without
  // this.
  position_ = 0;
}
