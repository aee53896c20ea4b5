/*
 * Decodes base64 in one pass: a lookup table built at compile time turns each character into six
 * bits, which gather in an accumulator that gives up a byte whenever eight are ready.
 */
#include "support/pvarn/base64.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace pvarn {
namespace {

constexpr std::int8_t kNotInAlphabet = -1;

constexpr std::array<std::int8_t, 256> make_table() {
  std::array<std::int8_t, 256> table{};
  table.fill(kNotInAlphabet);
  const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}

constexpr std::array<std::int8_t, 256> kValues = make_table();

}  // namespace

unsigned char* base64_decode(const char* text, std::size_t length, std::size_t* count) {
  // Written without (length + 3) so that no length can overflow the size.
  const std::size_t size = (length / 4 + (length % 4 != 0)) * 3;
  // calloc may return null for a size of zero, so empty input still asks for one byte and null
  // means failure alone.
  auto* out = static_cast<unsigned char*>(std::calloc(size == 0 ? 1 : size, 1));
  if (!out) throw std::bad_alloc();

  std::size_t written = 0;
  std::size_t in_group = 0;  // alphabet characters read, modulo 4
  std::uint32_t pending = 0;
  int pending_bits = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '=') {
      if (in_group == 3) break;
      continue;
    }
    const std::int8_t value = kValues[c];
    if (value == kNotInAlphabet) continue;
    in_group = (in_group + 1) % 4;
    pending = (pending << 6) | static_cast<std::uint32_t>(value);
    pending_bits += 6;
    if (pending_bits >= 8) {
      pending_bits -= 8;
      // Bits already written stay above the pending ones until the narrowing cast drops them. For
      // "TWFu" (19, 22, 5, 46) the second character makes 12 bits: 77 goes out and 4 bits remain.
      out[written++] = static_cast<unsigned char>(pending >> pending_bits);
    }
  }
  if (count) *count = written;
  return out;
}

}  // namespace pvarn
