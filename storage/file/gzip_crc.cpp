#include "storage/file/gzip_crc.h"

#include <zlib.h>

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace KVOLAP {
namespace {

#if defined(__x86_64__)

// Folds a 128-bit remainder forward over the distance its constants encode.
__attribute__((target("pclmul"))) __m128i fold_remainder(__m128i x, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

__attribute__((target("pclmul"))) __m128i load_block(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Four 128-bit lanes are folded 64 bytes at a time, then into one lane, then
// over the remaining whole blocks. The folded lane followed by the last bytes
// leaves the same remainder as the whole input, so zlib finishes on at most
// 31 bytes. The constants are x^(512+32), x^(512-32), x^(128+32) and
// x^(128-32) modulo the polynomial, bit-reflected and shifted left by one.
__attribute__((target("pclmul"))) std::uint32_t folded_crc32(std::uint32_t crc,
                                                             const unsigned char* p,
                                                             std::size_t n) {
  const __m128i by_four = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  const __m128i by_one = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
  __m128i x0 = _mm_xor_si128(load_block(p), _mm_cvtsi32_si128(static_cast<int>(~crc)));
  __m128i x1 = load_block(p + 16);
  __m128i x2 = load_block(p + 32);
  __m128i x3 = load_block(p + 48);
  p += 64;
  n -= 64;
  for (; n >= 64; p += 64, n -= 64) {
    x0 = _mm_xor_si128(fold_remainder(x0, by_four), load_block(p));
    x1 = _mm_xor_si128(fold_remainder(x1, by_four), load_block(p + 16));
    x2 = _mm_xor_si128(fold_remainder(x2, by_four), load_block(p + 32));
    x3 = _mm_xor_si128(fold_remainder(x3, by_four), load_block(p + 48));
  }
  __m128i x = _mm_xor_si128(fold_remainder(x0, by_one), x1);
  x = _mm_xor_si128(fold_remainder(x, by_one), x2);
  x = _mm_xor_si128(fold_remainder(x, by_one), x3);
  for (; n >= 16; p += 16, n -= 16) x = _mm_xor_si128(fold_remainder(x, by_one), load_block(p));
  unsigned char rest[32];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(rest), x);
  std::memcpy(rest + 16, p, n);
  // A register of all ones undoes the complement of the start.
  return static_cast<std::uint32_t>(crc32_z(0xFFFFFFFFu, rest, 16 + n));
}

bool has_carryless_multiply() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") != 0;
  }();
  return has;
}

#endif

}  // namespace

std::uint32_t gzip_crc32(std::uint32_t crc, const void* bytes, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(bytes);
#if defined(__x86_64__)
  if (n >= 64 && has_carryless_multiply()) return folded_crc32(crc, p, n);
#endif
  return static_cast<std::uint32_t>(crc32_z(crc, p, n));
}

}  // namespace KVOLAP
