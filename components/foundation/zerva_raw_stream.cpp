/*
 * Carries reads, writes and seeks between the engine's raw streams and TStream, in both
 * directions. The T classes pass each call to the raw stream and report how many bytes it moved;
 * the raw_ classes fill or drain a buffer through the TStream they wrap. Both T classes seek
 * through raw_seek, which also keeps the raw stream's state bits in order.
 */
#include "components/foundation/zerva_raw_stream.h"

#include <algorithm>
#include <climits>

#include "platform/rtl/exception.h"

namespace Zervautils {

namespace {

long raw_seek(pvarn::raw_ios& raw, int64_t offset, TSeekOrigin origin) {
  if (origin != soBeginning && origin != soCurrent && origin != soEnd) return -1;
  // End-of-file goes too: a reader that read ahead and seeks back must be
  // able to read again.
  if (raw.state() != pvarn::raw_ios::goodbit && raw.state() != pvarn::raw_ios::closed)
    raw.clear(raw.state() & ~(pvarn::raw_ios::failbit | pvarn::raw_ios::eofbit));
  // The bits are cleared before this call, while a bad bit stays set.
  const long result = raw.seek(static_cast<long>(offset), static_cast<int>(origin));
  // A closed stream gets no fail bit, so its state stays as it was.
  if (result == -1 && raw.is_open()) raw.clear(raw.state() | pvarn::raw_ios::failbit);
  return result;
}

}  // namespace

int32_t TRawIStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  raw_->read(buffer, static_cast<std::size_t>(count));
  return static_cast<int32_t>(raw_->last_count());
}

int32_t TRawIStream::Write(const void*, int32_t) { throw EWriteError("Attempt to write into a read-only stream"); }

int64_t TRawIStream::Seek(int64_t offset, TSeekOrigin origin) { return raw_seek(*raw_, offset, origin); }

int32_t TRawOStream::Read(void*, int32_t) { throw EReadError("Attempt to read from a write-only stream"); }

int32_t TRawOStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  raw_->write(buffer, static_cast<std::size_t>(count));
  return static_cast<int32_t>(raw_->last_count());
}

int64_t TRawOStream::Seek(int64_t offset, TSeekOrigin origin) { return raw_seek(*raw_, offset, origin); }

std::size_t raw_vclistream::read_data(void* buffer, std::size_t n) {
  auto* out = static_cast<char*>(buffer);
  std::size_t total = 0;
  while (total < n) {
    // Read counts in 32 bits, so a larger request goes in pieces: 3,000,000,000 bytes become
    // 2,147,483,647 and then 852,516,353.
    const auto want = static_cast<int32_t>(std::min<std::size_t>(n - total, INT32_MAX));
    const int32_t got = stream_->Read(out + total, want);
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
    // A short read ends the loop without asking the stream again.
    if (got < want) break;
  }
  return total;
}

std::size_t raw_vclostream::write_data(const void* buffer, std::size_t n) {
  stream_->WriteBuffer(buffer, static_cast<int64_t>(n));
  return n;
}

}  // namespace Zervautils
