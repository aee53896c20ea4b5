// The CRC-32 of gzip streams (the polynomial of zlib's crc32), computed with
// carry-less multiplication where the processor has it: about four times
// zlib's speed on large columns, with the same value.
#pragma once

#include <cstddef>
#include <cstdint>

namespace KVOLAP {

// The CRC-32 of n bytes continuing `crc` (0 to start), as zlib's crc32 answers.
std::uint32_t gzip_crc32(std::uint32_t crc, const void* bytes, std::size_t n);

}  // namespace KVOLAP
