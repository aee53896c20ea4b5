/*
 * Computes 28-bit hashes by shifting and folding. Each public function starts from zero and runs
 * one of two step functions over its input; the text forms stop at the terminator, while the block
 * forms also hash zero bytes.
 */
#include "support/pvarn/elf_hash.h"

namespace pvarn {
namespace {

inline std::uint32_t signed_step(std::uint32_t h, char c) {
  // Sign extension makes byte 0x80 add 0xFFFFFF80, which is subtracting 128 modulo 2^32.
  h = (h << 4) + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
  const std::uint32_t g = h & 0xF0000000u;
  if (g != 0) h = (h ^ (g >> 24)) & 0x0FFFFFFFu;
  return h;
}

inline std::uint32_t classic_step(std::uint32_t h, unsigned char c) {
  h = (h << 4) + c;
  const std::uint32_t g = h & 0xF0000000u;
  // The top four bits are folded into bits 4 to 7 and then cleared, so the next shift by four
  // loses nothing.
  if (g != 0) h ^= g >> 24;
  return h & ~g;
}

}  // namespace

std::uint32_t elf_hash(const char* text) {
  std::uint32_t h = 0;
  for (; *text; ++text) h = signed_step(h, *text);
  return h;
}

std::uint32_t elf_hash(const void* data, std::size_t length) {
  const char* p = static_cast<const char*>(data);
  std::uint32_t h = 0;
  for (std::size_t i = 0; i < length; ++i) h = signed_step(h, p[i]);
  return h;
}

std::uint32_t classic_elf_hash(const char* text) {
  std::uint32_t h = 0;
  for (; *text; ++text) h = classic_step(h, static_cast<unsigned char>(*text));
  return h;
}

std::uint32_t classic_elf_hash(const void* data, std::size_t length) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  std::uint32_t h = 0;
  for (std::size_t i = 0; i < length; ++i) h = classic_step(h, p[i]);
  return h;
}

}  // namespace pvarn
