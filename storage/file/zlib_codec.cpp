#include "storage/file/zlib_codec.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "storage/file/gzip_crc.h"
#include "storage/file/storage_error.h"
#include "storage/file/storage_headers.h"

namespace KVOLAP {
namespace {

// zlib counts in uInt: feed and drain it in pieces of at most this size.
constexpr std::uint64_t kPiece = 1u << 30;
constexpr std::size_t kOutBuffer = 1u << 18;
constexpr int kGzipWindow = 15 + 16;
constexpr int kRawWindow = -15;

}  // namespace

std::vector<unsigned char> compress_values(const void* bytes, std::size_t n) {
  uLongf size = compressBound(static_cast<uLong>(n));
  std::vector<unsigned char> out(size);
  const int rc =
      compress2(out.data(), &size, static_cast<const Bytef*>(bytes), static_cast<uLong>(n), 9);
  if (rc != Z_OK) throw make_zlib_error(rc);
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
      const std::size_t grow =
          std::min<std::size_t>(expected - done, std::max<std::size_t>(done, 1u << 16));
      out.resize(done + grow);
      zs.next_out = out.data() + done;
      zs.avail_out = static_cast<uInt>(grow);
    }
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK) break;
  }
  const std::uint64_t produced = zs.total_out;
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
  z_stream zs{};
  std::vector<unsigned char> buffer = std::vector<unsigned char>(kOutBuffer);
  std::uint32_t crc = 0;
  std::uint32_t size = 0;  // modulo 2^32, as gzip stores it
  bool open = false;
};

// The gzip wrapper is written here around a raw deflate stream, byte for
// byte as zlib writes it (no name, no time, the Unix system code, the extra
// flags of the level), so that the checksum takes the faster routine.
GzipWriter::GzipWriter(Sink sink, int level) : s_(new state), sink_(std::move(sink)) {
  const int rc = deflateInit2(&s_->zs, level, Z_DEFLATED, kRawWindow, 8, Z_DEFAULT_STRATEGY);
  if (rc != Z_OK) throw make_zlib_error(rc);
  s_->open = true;
  const unsigned char extra_flags = level == 9 ? 2 : level < 2 ? 4 : 0;
  const unsigned char header[10] = {0x1f, 0x8b, Z_DEFLATED, 0, 0, 0, 0, 0, extra_flags, 3};
  sink_(header, sizeof header);
}

GzipWriter::~GzipWriter() {
  if (s_->open) deflateEnd(&s_->zs);
}

void GzipWriter::add(const void* bytes, std::size_t n) {
  s_->crc = gzip_crc32(s_->crc, bytes, n);
  s_->size += static_cast<std::uint32_t>(n);
  const auto* p = static_cast<const unsigned char*>(bytes);
  while (n > 0) {
    const std::size_t piece = std::min<std::size_t>(n, kPiece);
    s_->zs.next_in = const_cast<Bytef*>(p);
    s_->zs.avail_in = static_cast<uInt>(piece);
    run(Z_NO_FLUSH);
    p += piece;
    n -= piece;
  }
}

void GzipWriter::finish() {
  s_->zs.next_in = nullptr;
  s_->zs.avail_in = 0;
  run(Z_FINISH);
  deflateEnd(&s_->zs);
  s_->open = false;
  unsigned char trailer[8];
  store_u32(trailer, s_->crc);
  store_u32(trailer + 4, s_->size);
  sink_(trailer, sizeof trailer);
}

void GzipWriter::run(int flush) {
  z_stream& zs = s_->zs;
  for (;;) {
    zs.next_out = s_->buffer.data();
    zs.avail_out = static_cast<uInt>(s_->buffer.size());
    const int rc = deflate(&zs, flush);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) throw make_zlib_error(rc);
    const std::size_t produced = s_->buffer.size() - zs.avail_out;
    if (produced) sink_(s_->buffer.data(), produced);
    if (flush == Z_FINISH ? rc == Z_STREAM_END : (zs.avail_in == 0 && zs.avail_out != 0)) return;
  }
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

int GzipReader::finish() {
  unsigned char probe;
  if (read(&probe, 1) != 0) return 1;
  return ended_ ? 0 : -1;
}

}  // namespace KVOLAP
