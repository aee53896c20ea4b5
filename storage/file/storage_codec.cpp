#include "storage/file/storage_codec.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <new>

#include "storage/file/storage_error.h"

namespace KVOLAP {
namespace {

// zlib's return codes, which the storage's errors carry.
constexpr int kBufferError = -5;
constexpr int kValuesLevel = 9;

struct free_compressor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct free_decompressor {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

std::unique_ptr<libdeflate_compressor, free_compressor> compressor(int level) {
  std::unique_ptr<libdeflate_compressor, free_compressor> c(libdeflate_alloc_compressor(level));
  if (!c) throw std::bad_alloc();
  return c;
}

// A thread's column compressor and decompressor, made once: columns come
// one after the other, and a compressor's tables take a few hundred KB of
// fresh pages each time they are made.
libdeflate_compressor* column_compressor(bool runs) {
  thread_local std::unique_ptr<libdeflate_compressor, free_compressor> c[2];
  auto& made = c[runs ? 1 : 0];
  if (!made) made = compressor(runs ? kRunColumnLevel : kColumnLevel);
  return made.get();
}

libdeflate_decompressor* decompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, free_decompressor> d;
  if (!d) {
    d.reset(libdeflate_alloc_decompressor());
    if (!d) throw std::bad_alloc();
  }
  return d.get();
}

}  // namespace

std::uint64_t most_inflated(std::uint64_t n) {
  // A match of 258 bytes takes two bits at the least (one-bit length and
  // distance codes); a block's header and the last byte's bits add a little.
  constexpr std::uint64_t kRatio = 1032, kSlack = 1024;
  return n > (UINT64_MAX - kSlack) / kRatio ? UINT64_MAX : n * kRatio + kSlack;
}

std::vector<unsigned char> compress_values(const void* bytes, std::size_t n) {
  const auto c = compressor(kValuesLevel);
  std::vector<unsigned char> out(libdeflate_zlib_compress_bound(c.get(), n));
  out.resize(libdeflate_zlib_compress(c.get(), bytes, n, out.data(), out.size()));
  return out;
}

std::vector<unsigned char> inflate_values(const std::vector<unsigned char>& compressed,
                                          std::uint32_t expected) {
  libdeflate_decompressor* d = decompressor();
  std::vector<unsigned char> out(static_cast<std::size_t>(
      std::min<std::uint64_t>(expected, most_inflated(compressed.size()))));
  std::size_t produced = 0;
  switch (libdeflate_zlib_decompress(d, compressed.data(), compressed.size(), out.data(),
                                     out.size(), &produced)) {
    case LIBDEFLATE_SUCCESS:
      break;
    case LIBDEFLATE_INSUFFICIENT_SPACE:
      throw make_zlib_error(kBufferError);
    default:
      throw make_zlib_error(kDamagedData);
  }
  check_inflated_size(produced, expected);
  return out;
}

double run_share(const unsigned char* bytes, std::size_t n) {
  // 64 samples of 512 bytes: a cheap look (32 KB) that tells runs from
  // other data on any column large enough to matter.
  constexpr std::size_t kSamples = 64, kSample = 512;
  if (n < 2) return 0;
  const std::size_t samples = n >= kSamples * kSample ? kSamples : 1;
  const std::size_t length = samples == 1 ? n : kSample;
  const std::size_t stride = samples == 1 ? 0 : (n - length) / (samples - 1);
  std::size_t equal = 0;
  for (std::size_t s = 0; s < samples; ++s) {
    const unsigned char* p = bytes + s * stride;
    for (std::size_t i = 1; i < length; ++i) equal += p[i] == p[i - 1];
  }
  return static_cast<double>(equal) / static_cast<double>(samples * (length - 1));
}

compressed_column compress_column(const unsigned char* bytes, std::size_t n) {
  libdeflate_compressor* c = column_compressor(run_share(bytes, n) >= kRunShare);
  compressed_column out;
  out.bytes = work_array<unsigned char>(libdeflate_gzip_compress_bound(c, n));
  out.size = libdeflate_gzip_compress(c, bytes, n, out.bytes.get(), out.bytes.size());
  return out;
}

inflated inflate_column(const unsigned char* in, std::size_t n, unsigned char* out,
                        std::size_t capacity, std::size_t& produced) {
  switch (libdeflate_gzip_decompress(decompressor(), in, n, out, capacity, &produced)) {
    case LIBDEFLATE_SUCCESS:
      return inflated::whole;
    case LIBDEFLATE_INSUFFICIENT_SPACE:
      return inflated::too_long;
    default:
      return inflated::damaged;
  }
}

}  // namespace KVOLAP
