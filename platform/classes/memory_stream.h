// Streams over a block of memory.
//
// TCustomMemoryStream reads and seeks over a block it does not own
// (SetPointer); TMemoryStream owns a growing block and can also write. Seeking past the end is allowed; a later write fills the gap
// with zeros.
#pragma once

#include <vector>

#include "platform/classes/stream.h"

class TCustomMemoryStream : public TStream {
 public:
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  using TStream::Seek;
  int64_t Size() override { return size_; }

  void* Memory() const { return memory_; }

 protected:
  // The block the stream reads; the caller keeps it alive.
  void SetPointer(void* memory, int64_t size);
  int64_t position_ = 0;

 private:
  void* memory_ = nullptr;
  int64_t size_ = 0;
};

class TMemoryStream : public TCustomMemoryStream {
 public:
  int32_t Write(const void* buffer, int32_t count) override;
  // Grows with zeros or cuts; the position stays within the new size.
  void SetSize(int64_t size) override;
  void Clear();
  // Replaces the content with the whole of stream (from its start).
  void LoadFromStream(TStream* stream);

 private:
  std::vector<uint8_t> data_;
};
