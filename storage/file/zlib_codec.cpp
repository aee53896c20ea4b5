/*
 * Wraps zlib and FastDeflate for two kinds of data. Small blocks are compressed and inflated whole
 * in memory, as zlib streams. Long columns pass through a writer that sends a gzip header,
 * deflated pieces and a trailer to a sink, and through a reader that inflates on demand and
 * remembers whether it met the stream's end or ran out of input. For the writer, add calls come
 * first and one finish call closes the stream.
 */
#include "storage/file/zlib_codec.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "storage/file/fast_deflate.h"
#include "storage/file/gzip_crc.h"
#include "storage/file/storage_error.h"
#include "storage/file/storage_headers.h"

namespace KVOLAP {
namespace {

// zlib counts in uInt: feed and drain it in pieces of at most this size.
constexpr std::uint64_t kPiece = 1u << 30;
// 15 is zlib's largest window, and adding 16 makes it expect a gzip wrapper, so inflate itself
// checks the trailer's CRC and length.
constexpr int kGzipWindow = 15 + 16;

}  // namespace

std::vector<unsigned char> compress_values(const void* bytes, std::size_t n) {
  uLongf size = compressBound(static_cast<uLong>(n));
  std::vector<unsigned char> out(size);
  const int rc =
      compress2(out.data(), &size, static_cast<const Bytef*>(bytes), static_cast<uLong>(n), 9);
  if (rc != Z_OK) throw make_zlib_error(rc);
  // compressBound gave the worst case; size now holds the bytes really written.
  out.resize(size);
  return out;
}

std::vector<unsigned char> inflate_values(const std::vector<unsigned char>& compressed,
                                          std::uint32_t expected) {
  z_stream zs{};
  if (int rc = inflateInit(&zs); rc != Z_OK) throw make_zlib_error(rc);
  std::vector<unsigned char> out;
  zs.next_in = const_cast<Bytef*>(compressed.data());
  zs.avail_in = static_cast<uInt>(compressed.size());
  int rc = Z_OK;
  for (;;) {
    // avail_out starts at 0, so the first pass allocates the first piece.
    if (zs.avail_out == 0) {
      const std::size_t done = out.size();
      if (done == expected) {
        // Full: one more byte of output means the block is larger than stated.
        unsigned char probe;
        zs.next_out = &probe;
        zs.avail_out = 1;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (zs.avail_out == 0) rc = Z_BUF_ERROR;
        break;
      }
      // The buffer at most doubles, from a first step of 65536. For 200000 expected bytes it grows
      // to 65536, 131072 and then 200000.
      const std::size_t grow =
          std::min<std::size_t>(expected - done, std::max<std::size_t>(done, 1u << 16));
      out.resize(done + grow);
      zs.next_out = out.data() + done;
      zs.avail_out = static_cast<uInt>(grow);
    }
    // When the input is used up and nothing more can be produced, inflate answers Z_BUF_ERROR,
    // which ends the loop.
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK) break;
  }
  const std::uint64_t produced = zs.total_out;
  // Released here, ahead of the size check and the throw below, so those exits do not leak zlib's
  // state.
  inflateEnd(&zs);
  if (rc == Z_STREAM_END) {
    out.resize(produced);
    check_inflated_size(produced, expected);
    return out;
  }
  // An incomplete stream is damaged data, as for zlib's one-call uncompress.
  if (rc == Z_NEED_DICT || (rc == Z_BUF_ERROR && zs.avail_in == 0 && produced < expected))
    rc = Z_DATA_ERROR;
  if (rc == Z_OK) rc = Z_DATA_ERROR;
  throw make_zlib_error(rc);
}

struct GzipWriter::state {
  explicit state(FastDeflate::Sink sink) : deflate(std::move(sink)) {}
  FastDeflate deflate;
  std::uint32_t crc = 0;
  std::uint32_t size = 0;  // modulo 2^32, as gzip stores it
};

// The gzip wrapper around the raw deflate stream: no name, no time, the Unix
// system code and the extra flags of the fastest compression.
GzipWriter::GzipWriter(Sink sink) : sink_(std::move(sink)) {
  // The lambda captures this, so the writer must stay at one address; its deleted copy operations
  // see to that.
  s_ = std::make_unique<state>(
      [this](const unsigned char* bytes, std::size_t n) { sink_(bytes, n); });
  const unsigned char header[10] = {0x1f, 0x8b, Z_DEFLATED, 0, 0, 0, 0, 0, 4, 3};
  sink_(header, sizeof header);
}

// Defined here, where state is a complete type, as unique_ptr needs for deleting it. It writes no
// trailer, so a stream without finish stays incomplete.
GzipWriter::~GzipWriter() = default;

void GzipWriter::add(const void* bytes, std::size_t n) {
  // CRC and length cover the bytes before compression, as the gzip trailer requires.
  s_->crc = gzip_crc32(s_->crc, bytes, n);
  s_->size += static_cast<std::uint32_t>(n);
  s_->deflate.add(static_cast<const unsigned char*>(bytes), n);
}

void GzipWriter::finish() {
  // The last deflated bytes must reach the sink before the trailer. Its length word wraps: 2^32 +
  // 5 bytes are stored as 5.
  s_->deflate.finish();
  unsigned char trailer[8];
  store_u32(trailer, s_->crc);
  store_u32(trailer + 4, s_->size);
  sink_(trailer, sizeof trailer);
}

struct GzipReader::state {
  z_stream zs{};
};

GzipReader::GzipReader(const unsigned char* bytes, std::uint64_t n)
    : s_(new state), next_(bytes), remaining_(n) {
  const int rc = inflateInit2(&s_->zs, kGzipWindow);
  if (rc != Z_OK) throw make_zlib_error(rc);
}

GzipReader::~GzipReader() {
  inflateEnd(&s_->zs);
}

std::size_t GzipReader::read(unsigned char* out, std::size_t capacity) {
  z_stream& zs = s_->zs;
  std::size_t produced = 0;
  while (produced < capacity && !ended_ && !truncated_) {
    // A new piece is handed over when zlib has used up the last one; unused input stays in zs
    // between calls. 2.5 GiB go in as 1, 1 and 0.5 GiB.
    if (zs.avail_in == 0 && remaining_ > 0) {
      const std::uint64_t piece = std::min(remaining_, kPiece);
      zs.next_in = const_cast<Bytef*>(next_);
      zs.avail_in = static_cast<uInt>(piece);
      next_ += piece;
      remaining_ -= piece;
    }
    const std::size_t room = std::min<std::size_t>(capacity - produced, kPiece);
    zs.next_out = out + produced;
    zs.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&zs, Z_NO_FLUSH);
    produced += room - zs.avail_out;
    if (rc == Z_STREAM_END) {
      ended_ = true;
    } else if (rc == Z_BUF_ERROR ||
               (rc == Z_OK && zs.avail_in == 0 && remaining_ == 0 && zs.avail_out != 0)) {
      if (zs.avail_in == 0 && remaining_ == 0) truncated_ = true;
    } else if (rc != Z_OK) {
      throw make_zlib_error(rc == Z_NEED_DICT ? Z_DATA_ERROR : rc);
    }
  }
  return produced;
}

// Reading exactly the expected content can stop short of the trailer, so asking for one more byte
// drives inflate through it and its checks. A result of 1 has consumed that byte.
int GzipReader::finish() {
  unsigned char probe;
  if (read(&probe, 1) != 0) return 1;
  return ended_ ? 0 : -1;
}

}  // namespace KVOLAP
