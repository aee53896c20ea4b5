// TNullStream: a stream that accepts and discards every write and reads
// nothing; it keeps a position and a size so that writers can measure what
// they would have written.
#pragma once

#include <algorithm>

#include "platform/classes/filer_const.h"
#include "platform/classes/stream.h"
#include "platform/rtl/exception.h"

class TNullStream : public TStream {
 public:
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void*, int32_t count) override {
    if (count <= 0) return 0;
    position_ += count;
    size_ = std::max(size_, position_);
    return count;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : size_;
    if (origin != soBeginning && origin != soCurrent && origin != soEnd) throw EStreamError(SInvalidSeekOrigin);
    if (offset >= -base) position_ = base + offset;
    return position_;
  }
  using TStream::Seek;
  void SetSize(int64_t size) override {
    size_ = std::max<int64_t>(size, 0);
    position_ = std::min(position_, size_);
  }

 private:
  int64_t position_ = 0;
  int64_t size_ = 0;
};
