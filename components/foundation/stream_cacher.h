// TStreamCacher: a read-only stream in front of a stream that can only be
// read forward (a download, a decompressing stream). Between BeginCaching and
// EndCaching (nested; the outermost pair counts) every byte read from the
// inner stream is also kept in memory, so the reader may seek back anywhere
// after the point where caching began and read the same bytes again; seeking
// forward or to the end reads ahead. The inner stream is never seeked while
// caching and no byte is read from it twice. The inner stream is not owned.
//
// Seek errors (the cache and the position stay as they were):
//   EOLAPValueError 201 for an unknown origin, 202 for a positive offset from
//   the end or a negative one from the beginning; EOLAPOutOfRange 203 for a
//   position before the start of the cache.
#pragma once

#include <memory>

#include "platform/classes/memory_stream.h"

class TStreamCacher : public TStream {
 public:
  explicit TStreamCacher(TStream* inner) : inner_(inner) {}
  ~TStreamCacher() override;

  void BeginCaching();
  void EndCaching();

  // A null buffer skips count bytes (they are still cached).
  int32_t Read(void* buffer, int32_t count) override;
  // Writes nothing.
  int32_t Write(const void*, int32_t) override { return 0; }
  // Positions are those of the inner stream.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  using TStream::Seek;

 private:
  struct cache_t {
    TMemoryStream data;  // the bytes from base on; its position is ours minus base
    int64_t base = 0;
    int64_t length = 0;
    bool at_end = false;
  };

  // Appends what the inner stream gives for count bytes to the cache and
  // copies it to buffer when there is one; bytes read.
  int64_t read_inner(void* buffer, int64_t count);

  TStream* inner_;
  std::unique_ptr<cache_t> cache_;
  int caching_count_ = 0;
};
