// ELF hashing of texts and byte blocks.
//
// elf_hash adds each character as a signed 8-bit value, so bytes 0x80-0xFF
// contribute a negative number; this is the hash every table of the library
// uses, and stored orders depend on it. classic_elf_hash is the textbook form
// over unsigned bytes. Both give 28-bit results and agree on 7-bit text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pvarn {

// Hash of a zero-terminated text.
std::uint32_t elf_hash(const char* text);
// Hash of exactly `length` bytes.
std::uint32_t elf_hash(const void* data, std::size_t length);

std::uint32_t classic_elf_hash(const char* text);
std::uint32_t classic_elf_hash(const void* data, std::size_t length);

}  // namespace pvarn
