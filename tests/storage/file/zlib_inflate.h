// Inflating a stored section with zlib, as an independent reader would.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstddef>
#include <vector>

namespace storage_test {

// The content of the zlib (window 15) or gzip (window 31) stream in
// [p, p + n); `left`, when given, receives the bytes after the stream's end.
inline std::vector<unsigned char> inflate_all(const unsigned char* p, std::size_t n, int window,
                                              std::size_t* left = nullptr) {
  z_stream zs{};
  EXPECT_EQ(inflateInit2(&zs, window), Z_OK);
  std::vector<unsigned char> out;
  zs.next_in = const_cast<unsigned char*>(p);
  zs.avail_in = static_cast<uInt>(n);
  int rc = Z_OK;
  while (rc == Z_OK) {
    out.resize(out.size() + (1 << 16));
    zs.next_out = out.data() + zs.total_out;
    zs.avail_out = static_cast<uInt>(out.size() - zs.total_out);
    rc = inflate(&zs, Z_NO_FLUSH);
  }
  EXPECT_EQ(rc, Z_STREAM_END);
  if (left) *left = zs.avail_in;
  out.resize(zs.total_out);
  inflateEnd(&zs);
  return out;
}

}  // namespace storage_test
