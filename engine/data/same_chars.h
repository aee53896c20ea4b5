// Equality and word forms of short character runs, read in overlapping
// words rather than byte by byte: texts of dimension values are mostly short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace KVOLAP {

// The characters of a text under eight characters as the low bytes of a
// word, read in overlapping parts, so no copy of a varying length is made.
inline std::uint64_t short_word(const char* text, std::size_t length) {
  if (length >= 4) {
    std::uint32_t low, high;
    std::memcpy(&low, text, 4);
    std::memcpy(&high, text + length - 4, 4);
    return low | std::uint64_t{high} << (8 * (length - 4));
  }
  if (length == 0) return 0;
  auto byte = [text](std::size_t i) {
    return std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
  };
  return byte(0) | byte(length / 2) | byte(length - 1);
}

// Whether the n characters at a and b are equal; short texts (the common
// case of dimension values) are compared as two overlapping words.
inline bool same_chars(const char* a, const char* b, std::size_t n) {
  if (n < 8) return short_word(a, n) == short_word(b, n);
  if (n > 16) return std::memcmp(a, b, n) == 0;
  std::uint64_t a0, a1, b0, b1;
  std::memcpy(&a0, a, 8);
  std::memcpy(&b0, b, 8);
  std::memcpy(&a1, a + n - 8, 8);
  std::memcpy(&b1, b + n - 8, 8);
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

}  // namespace KVOLAP
