/*
 * Serves reads from a memory copy of the inner stream while caching is on, and passes calls
 * straight to the inner stream otherwise. Read takes what the copy holds and leaves the rest to
 * read_inner, which is where the copy grows; Seek moves within the copy or has read_inner extend
 * it. The copy's own position doubles as the reader's position, so code that moves it must leave
 * it where the reader should continue.
 */
#include "components/foundation/stream_cacher.h"

#include <algorithm>
#include <cstring>

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"

namespace {
constexpr int32_t kBlock = 4096;
}

TStreamCacher::~TStreamCacher() = default;

void TStreamCacher::BeginCaching() {
  if (caching_count_++ == 0) {
    cache_ = std::make_unique<cache_t>();
    cache_->base = inner_->Position();
  }
}

void TStreamCacher::EndCaching() {
  if (caching_count_ == 1) cache_.reset();
  if (caching_count_ > 0) --caching_count_;
}

int64_t TStreamCacher::read_inner(void* buffer, int64_t count) {
  uint8_t block[kBlock];
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t total = 0;
  cache_->data.Seek(cache_->length, soBeginning);
  while (total < count) {
    const auto want = static_cast<int32_t>(std::min<int64_t>(count - total, kBlock));
    // Without a caller's buffer the bytes pass through the local block, since the cache needs them
    // either way.
    uint8_t* target = out ? out + total : block;
    const int32_t got = inner_->Read(target, want);
    if (got <= 0) break;
    cache_->data.WriteBuffer(target, got);
    total += got;
    if (got < want) break;
  }
  cache_->length = cache_->data.Position();
  return total;
}

int32_t TStreamCacher::Read(void* buffer, int32_t count) {
  if (!cache_) return inner_->Read(buffer, count);
  if (count <= 0) return 0;
  int32_t from_cache = 0;
  const int64_t position = cache_->data.Position();
  // With 100 bytes cached, position 90 and count 30, 10 come from the cache and 20 are asked of
  // the inner stream.
  if (position < cache_->length) {
    from_cache = static_cast<int32_t>(std::min<int64_t>(count, cache_->length - position));
    if (buffer) {
      cache_->data.ReadBuffer(buffer, from_cache);
      buffer = static_cast<uint8_t*>(buffer) + from_cache;
    } else {
      cache_->data.Seek(int64_t{from_cache}, soCurrent);
    }
    // read_inner would move the position to the end of the cache, so a request met in full stops
    // here.
    if (from_cache == count) return count;
    count -= from_cache;
  }
  return from_cache + static_cast<int32_t>(read_inner(buffer, count));
}

int64_t TStreamCacher::Seek(int64_t offset, TSeekOrigin origin) {
  if (!cache_) return inner_->Seek(offset, origin);
  const int origin_value = static_cast<int>(origin);
  if ((origin == soEnd && offset > 0) || (origin == soBeginning && offset < 0)) {
    const TVarRec args[] = {offset, origin_value};
    throw EOLAPValueError(ERR_SC_INV_OFFSET, args, 1);
  }
  if (origin != soBeginning && origin != soCurrent && origin != soEnd) {
    const TVarRec args[] = {origin_value};
    throw EOLAPValueError(ERR_SC_INV_ORIGIN, args, 0);
  }
  if (origin == soEnd && !cache_->at_end) {
    const int64_t position = cache_->data.Position();
    while (read_inner(nullptr, kBlock) == kBlock) {
    }
    cache_->at_end = true;
    // Reading ahead moved the position, so it is put back in case the bound check below throws.
    cache_->data.Seek(position, soBeginning);
  }
  int64_t target = offset;
  switch (origin) {
    case soBeginning:
      target = offset - cache_->base;
      break;
    case soCurrent:
      target = offset + cache_->data.Position();
      break;
    case soEnd:
      target = offset + cache_->length;
      break;
  }
  if (target < 0) {
    const TVarRec args[] = {target + cache_->base};
    throw EOLAPOutOfRange(ERR_SC_CACH_BOUND, args, 0);
  }
  // With 100 bytes cached, target 250 reads 150 more. If the inner stream ends sooner, the
  // position stops after the last byte it gave and the result is less than asked.
  if (target > cache_->length) {
    read_inner(nullptr, target - cache_->length);
  } else {
    cache_->data.Seek(target, soBeginning);
  }
  return cache_->data.Position() + cache_->base;
}
