// Files that other writers made read as before: those of this library's
// earlier encoder (stored bytes), and those whose sections zlib deflated in
// pieces, at level 9 as the original writes them or at level 1.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "earlier_writer_file.h"
#include "storage_test_util.h"
#include "zlib_inflate.h"

namespace {

using namespace storage_test;
using Bytes = std::vector<unsigned char>;

std::uint32_t u32_at(const std::string& s, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}
const unsigned char* bytes_at(const std::string& s, std::size_t at) {
  return reinterpret_cast<const unsigned char*>(s.data() + at);
}
std::string u32_text(std::uint32_t v) {
  return std::string(reinterpret_cast<const char*>(&v), 4);
}

// A zlib or gzip stream of the content at `level`, fed in pieces of 4 KB as a
// writer through zlib's gzip file functions feeds it.
std::string deflate_in_pieces(const Bytes& content, int level, int window) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, level, Z_DEFLATED, window, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out;
  unsigned char buffer[1 << 14];
  std::size_t at = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    const std::size_t piece = std::min<std::size_t>(content.size() - at, 4096);
    zs.next_in = const_cast<Bytef*>(content.data() + at);
    zs.avail_in = static_cast<uInt>(piece);
    at += piece;
    const int flush = at == content.size() ? Z_FINISH : Z_NO_FLUSH;
    do {
      zs.next_out = buffer;
      zs.avail_out = sizeof buffer;
      rc = deflate(&zs, flush);
      out.append(reinterpret_cast<char*>(buffer), sizeof buffer - zs.avail_out);
    } while (zs.avail_out == 0);
  }
  deflateEnd(&zs);
  return out;
}

// The stored bytes of a file saved without metadata, with every value block
// (zlib) and every braid and plane (gzip) deflated again by zlib at `level`.
std::string with_zlib_sections(const std::string& s, int level) {
  constexpr std::size_t kCube = 4 + 16 + 4;
  const unsigned dims = static_cast<unsigned char>(s[kCube + 16]);
  const unsigned facts = static_cast<unsigned char>(s[kCube + 17]);
  std::size_t at = kCube + u32_at(s, kCube);
  for (unsigned h = 0; h < dims + facts; ++h) at += u32_at(s, at);
  std::string out = s.substr(0, at);
  for (unsigned d = 0; d < dims; ++d) {
    const std::size_t header = u32_at(s, at), size = u32_at(s, at + 8);
    const std::string z =
        deflate_in_pieces(inflate_all(bytes_at(s, at + header), size, 15), level, 15);
    out += s.substr(at, 8) + u32_text(static_cast<std::uint32_t>(z.size())) +
           s.substr(at + 12, header - 12) + z;
    at += header + size;
  }
  while (at < s.size()) {
    const std::size_t size = u32_at(s, at);
    const std::string z = deflate_in_pieces(inflate_all(bytes_at(s, at + 8), size, 31), level, 31);
    out += u32_text(static_cast<std::uint32_t>(z.size())) + s.substr(at + 4, 4) + z;
    at += 8 + size;
  }
  return out;
}

// A cube of every kind of column: several braids' worth of dimensions, a
// fact of whole numbers (constant planes), any doubles; over 65536 records,
// so that zlib's streams hold several blocks.
TEST(EarlierFiles, SectionsThatZlibDeflatedInPiecesRead) {
  const unsigned records = 70'000;
  PTDirectSmartPtr<HyperCube> cube = make_cube({{ovt::id_int32, 0, 3000},
                                                {ovt::id_string_ptr, 0, 2000},
                                                {ovt::id_double, 0, 900},
                                                {ovt::id_char, 6, 40}},
                                               records, 2, 13);
  for (unsigned r = 0; r < records; ++r) cube->facts(0)[r] = static_cast<double>(r % 250);
  const std::string ours = save(*cube);
  for (const int level : {9, 1}) {
    SCOPED_TRACE(level);
    const std::string theirs = with_zlib_sections(ours, level);
    EXPECT_NE(theirs, ours);
    expect_same_cube(*cube, *load(theirs));
  }
}

// The same cube as when the earlier encoder saved it.
TEST(EarlierFiles, AFileOfTheEarlierEncoderReads) {
  PTDirectSmartPtr<HyperCube> cube = make_cube(
      {{ovt::id_int32, 0, 40}, {ovt::id_string_ptr, 0, 12}, {ovt::id_char, 5, 7}}, 300, 2, 9);
  for (unsigned r = 0; r < 300; ++r) cube->facts(0)[r] = static_cast<double>(r % 13);
  const std::string stored(reinterpret_cast<const char*>(kEarlierWriterFile),
                           sizeof kEarlierWriterFile);
  EXPECT_NE(stored, save(*cube)) << "the encoders differ";
  expect_same_cube(*cube, *load(stored));
}

}  // namespace
