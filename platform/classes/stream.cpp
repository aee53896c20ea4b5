/*
 * Builds the stream helpers on a concrete stream's Read, Write and 64-bit Seek. The buffer helpers
 * repeat partial transfers until the count is met; CopyFrom and ReadResHeader go through them, so
 * input that ends early raises instead of giving a short result. Components pass through a TReader
 * or TWriter made for the one call.
 */
#include "platform/classes/stream.h"

#include <algorithm>
#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/filer_const.h"
#include "platform/classes/reader.h"
#include "platform/classes/writer.h"
#include "platform/rtl/exception.h"

int32_t TStream::Seek(int32_t offset, uint16_t origin) {
  if (origin > soFromEnd) throw EStreamError(SInvalidSeekOrigin);
  return static_cast<int32_t>(Seek(int64_t{offset}, static_cast<TSeekOrigin>(origin)));
}

// Measured by seeking to the end, then back to where the caller stood.
int64_t TStream::Size() {
  const int64_t here = Position();
  const int64_t end = Seek(int64_t{0}, soEnd);
  Seek(here, soBeginning);
  return end;
}

void TStream::SetSize(int64_t) { throw EStreamError(SStreamSetSize); }

void TStream::ReadBuffer(void* buffer, int64_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    // Read takes a 32-bit count, so 3 GiB is first asked for as 2147483647 bytes.
    const int32_t chunk = static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
    const int32_t got = Read(out, chunk);
    if (got <= 0) throw EReadError(SReadError);
    out += got;
    count -= got;
  }
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  const auto* in = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    const int32_t chunk = static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
    const int32_t put = Write(in, chunk);
    if (put <= 0) throw EWriteError(SWriteError);
    in += put;
    count -= put;
  }
}

int64_t TStream::CopyFrom(TStream* source, int64_t count) {
  if (count == 0) {
    source->SetPosition(0);
    count = source->Size();
  }
  const int64_t total = count;
  // At most 61440 bytes at a time: 100000 go as 61440 and 38560. An empty source leaves count 0,
  // and the buffer still gets one byte.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(count, 1), 0xF000)));
  while (count > 0) {
    const int64_t chunk = std::min<int64_t>(count, static_cast<int64_t>(buffer.size()));
    source->ReadBuffer(buffer.data(), chunk);
    WriteBuffer(buffer.data(), chunk);
    count -= chunk;
  }
  return total;
}

TComponent* TStream::ReadComponent(TComponent* instance) {
  TReader reader(this, 4096);
  return reader.ReadRootComponent(instance);
}

void TStream::WriteComponent(TComponent* instance) { WriteDescendent(instance, nullptr); }

void TStream::WriteDescendent(TComponent* instance, TComponent* ancestor) {
  TWriter writer(this, 4096);
  writer.WriteDescendent(instance, ancestor);
  writer.FlushBuffer();
}

void TStream::ReadResHeader() {
  uint8_t marker = 0;
  uint16_t type = 0;
  ReadBuffer(&marker, 1);
  ReadBuffer(&type, 2);
  if (marker != 0xFF || type != 10) throw EReadError(SInvalidImage);
  // The name is a short upper-case identifier; a missing terminator means
  // this is no resource header.
  for (int i = 0;; ++i) {
    if (i > 255) throw EReadError(SInvalidImage);
    uint8_t c = 0;
    ReadBuffer(&c, 1);
    if (c == 0) break;
  }
  // Read only to step over them: after a five-letter name the stream stands 15 bytes past the
  // header's start.
  uint16_t flags = 0;
  uint32_t size = 0;
  ReadBuffer(&flags, 2);
  ReadBuffer(&size, 4);
}
