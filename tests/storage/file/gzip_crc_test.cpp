#include "storage/file/gzip_crc.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// The fast routine answers zlib's value for every length around its 16- and
// 64-byte steps, at every alignment, continuing any running value.
TEST(GzipCrc, EqualsZlibAtEveryLengthAlignmentAndStart) {
  std::mt19937 rng(42);
  std::vector<unsigned char> bytes(70'000);
  for (unsigned char& b : bytes) b = static_cast<unsigned char>(rng());
  const std::size_t lengths[] = {0,  1,  15, 16,  17,  31,  63,   64,
                                 65, 79, 80, 127, 128, 129, 1000, 65'543};
  for (std::uint32_t start : {0u, 0xFFFFFFFFu, 0x1234ABCDu})
    for (std::size_t n : lengths)
      for (std::size_t offset = 0; offset < 16; ++offset)
        EXPECT_EQ(KVOLAP::gzip_crc32(start, bytes.data() + offset, n),
                  crc32_z(start, bytes.data() + offset, n))
            << "start " << start << ", " << n << " bytes at offset " << offset;
  // A column of one value, continued piece by piece as a writer does.
  const std::vector<unsigned char> zeros(200'000, 0);
  std::uint32_t crc = 0;
  for (std::size_t at = 0; at < zeros.size(); at += 65'536)
    crc = KVOLAP::gzip_crc32(crc, zeros.data() + at,
                             std::min<std::size_t>(65'536, zeros.size() - at));
  EXPECT_EQ(crc, crc32_z(0, zeros.data(), zeros.size()));
}

}  // namespace
