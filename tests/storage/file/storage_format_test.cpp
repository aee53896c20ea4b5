/*
 * Pins the stored format down to offsets and bytes: headers, dimension values, braids, fact planes
 * and the optional metadata block. A small cube with known contents is saved and walked with a
 * cursor that compares plain fields directly and compressed sections after inflating them. Larger
 * cubes check that each column equals the output of the column codec run over it in one piece. The
 * metadata tests edit or inspect saved bytes at fixed offsets, so a change to a header's size
 * means adjusting those numbers too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage/file/storage_codec.h"
#include "storage/file/storage_error.h"
#include "storage_test_util.h"
#include "zlib_inflate.h"

namespace {

using namespace storage_test;
using Bytes = std::vector<unsigned char>;

Bytes zeros(std::size_t n) {
  return Bytes(n, 0);
}
// Least significant byte first: 100 becomes 64 00 00 00 in hex, independent of the host's byte
// order.
Bytes u32(std::uint32_t v) {
  return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}
// Takes the left side by value and appends to it, so expected headers can be written as a chain of
// parts.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// Reads a file front to back; compressed sections are compared by their content.
struct Cursor {
  // A reference: the string must outlive the cursor.
  const std::string& bytes;
  std::size_t at = 0;

  // The fatal assertion leaves just this function, without moving the position. After such a
  // failure the caller's later checks still run, from the old place.
  void expect(const Bytes& want, const char* what) {
    ASSERT_LE(at + want.size(), bytes.size()) << what;
    EXPECT_EQ(Bytes(bytes.begin() + static_cast<long>(at),
                    bytes.begin() + static_cast<long>(at + want.size())),
              want)
        << what;
    at += want.size();
  }
  // Needs four remaining bytes. memcpy copes with an unaligned position and reads in the host's
  // order, which agrees with u32 on a little-endian machine.
  std::uint32_t word() {
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    at += 4;
    return v;
  }
  // The window follows zlib's windowBits convention: 15 expects a zlib wrapper, 31 (15 + 16) a
  // gzip one. Bytes left after the end of the stream count as a failure, so a section size that is
  // too large is noticed.
  Bytes compressed(std::size_t n, int window) {
    std::size_t left = 0;
    Bytes content =
        inflate_all(reinterpret_cast<const unsigned char*>(bytes.data()) + at, n, window, &left);
    EXPECT_EQ(left, 0u) << "the stream fills its section";
    at += n;
    return content;
  }
};

// 3 records, dimension A (int32) with the values 10 and 20 and codes 0, 1, 1;
// fact F with 1.0, 2.0, 3.0.
PTDirectSmartPtr<HyperCube> worked_example() {
  // Supplies the right shape (one dimension of cardinality 2, three records, one fact); the
  // generated names and contents are then overwritten.
  PTDirectSmartPtr<HyperCube> cube = make_cube({{ovt::id_int32, 0, 2}}, 3, 1, 1);
  ovt::SLayout layout;
  layout.items.emplace_back(ovt::id_int32, 0, 0u, "A");
  cube->record_type = ovt::SType(std::string(), layout);
  const std::int32_t values[] = {10, 20};
  // Eight bytes are the two int32 values. The cast relies on an int32 dimension keeping its values
  // in an ArrayDimData.
  std::memcpy(static_cast<ArrayDimData*>(cube->dim_data(0))->values.data(), values, 8);
  const int codes[] = {0, 1, 1};
  const double facts[] = {1.0, 2.0, 3.0};
  std::memcpy(cube->codes(0), codes, sizeof codes);
  std::memcpy(cube->facts(0), facts, sizeof facts);
  cube->fact_names[0] = "F";
  return cube;
}

TEST(StorageFormat, WorkedExampleByteForByte) {
  PTDirectSmartPtr<HyperCube> cube = worked_example();
  const std::string bytes = save(*cube);
  Cursor c{bytes};
  c.expect(text("YM\r\n"), "preamble");
  // Header lengths include their own four bytes: 4 + 4 + 2 + 6 = 16. The second word is the
  // metadata size, zero here, and the bytes 00 02 are the version 0x0200.
  c.expect(u32(16) + u32(0) + Bytes{0x00, 0x02} + zeros(6), "meta header");
  c.expect(text("MY\r\n"), "cube magic");
  // 4 + 4 + 4 + 4 + 3 + 17 = 36. The record count 3 stands at offset 12, and the last of the three
  // ones, at offset 18, is the number of braids.
  c.expect(u32(36) + u32(0) + Bytes{0xE8, 0x03, 0, 0} + u32(3) + Bytes{1, 1, 1} + zeros(17),
           "cube header");
  // Names fill a fixed slot of 64 bytes, padded with zeros.
  const Bytes name_a = text("A") + zeros(63);
  // The type code stands at offset 72, the array dimension at 76 and the cardinality 2 at 80; with
  // the trailing zeros the header comes to 100 bytes.
  c.expect(
      u32(100) + u32(0) + name_a + Bytes{0x0B} + zeros(3) + u32(0) + u32(2) + u32(0) + zeros(12),
      "dimension header");
  c.expect(u32(100) + u32(0) + text("F") + zeros(63) + Bytes{0x0E} + zeros(3) + u32(0) + u32(0) +
               u32(0) + zeros(12),
           "fact header");
  c.expect(u32(32) + u32(0), "values header");
  // The compressed size is taken from the file, not compared with a constant, so the expectation
  // does not depend on how well the compressor does.
  const std::uint32_t n = c.word();
  c.expect(u32(8) + zeros(16), "values header");
  // Dimension values use a zlib stream, unlike the gzip members of the columns below. The content
  // is 10 and 20 as little-endian int32.
  EXPECT_EQ(c.compressed(n, 15), (Bytes{0x0A, 0, 0, 0, 0x14, 0, 0, 0}));
  const std::uint32_t braid = c.word();
  c.expect(u32(1), "braid prefix");
  // With one dimension the braid word is the code itself, so 0, 1, 1 appear as three 32-bit words.
  EXPECT_EQ(c.compressed(braid, 31), (Bytes{0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
  // Plane k holds byte k of each fact, lowest first. 1.0, 2.0 and 3.0 are 3FF0…, 4000… and 4008…
  // in hex, so byte 6 gives F0 00 08, byte 7 gives 3F 40 40, and the six lower planes are zero.
  const Bytes planes[] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0},       {0, 0, 0},
                          {0, 0, 0}, {0, 0, 0}, {0xF0, 0, 0x08}, {0x3F, 0x40, 0x40}};
  for (const Bytes& plane : planes) {
    const std::uint32_t size = c.word();
    c.expect(u32(0), "plane prefix");
    EXPECT_EQ(c.compressed(size, 31), plane);
  }
  EXPECT_EQ(c.at, bytes.size()) << "nothing follows the last plane";
}

// The gzip member the columns' codec makes of `content`.
Bytes gzip_in_one_piece(const Bytes& content) {
  const compressed_column c = compress_column(content.data(), content.size());
  // Copies the result out, because the buffer belongs to the local column.
  return Bytes(c.bytes.get(), c.bytes.get() + c.size);
}

// Byte k of each value, as the plane of a fact holds it.
Bytes plane_of(const double* values, unsigned records, unsigned k) {
  Bytes plane(records);
  for (unsigned r = 0; r < records; ++r) {
    std::uint64_t bits;
    std::memcpy(&bits, &values[r], 8);
    // Shifting the integer makes k count from the least significant byte on any host. For 3.0, k =
    // 6 gives 08 and k = 7 gives 40.
    plane[r] = static_cast<unsigned char>(bits >> (8 * k));
  }
  return plane;
}

// Every braid and plane is one gzip member (fixed header, CRC-32 and size
// trailer) that inflates to exactly its column (checked with zlib), and its
// bytes are those of the whole column deflated at once, however the writer
// packs and shares its work. Over 65536 records, so columns are packed in
// several pieces; fact 0 holds whole numbers (zero low planes),
// fact 1 one value throughout (every plane constant, some of the same byte),
// fact 2 any doubles.
TEST(StorageFormat, ColumnsAreGzipMembersOfTheirContent) {
  const unsigned records = 70'000;
  PTDirectSmartPtr<HyperCube> cube =
      make_cube({{ovt::id_int32, 0, 300}, {ovt::id_int16, 0, 7}}, records, 3, 5);
  for (unsigned r = 0; r < records; ++r) {
    cube->facts(0)[r] = static_cast<double>(r % 97);
    // -2.5 is C004000000000000 in hex: plane 7 is all C0, plane 6 all 04, and the other six are
    // all zero. Fact 2 keeps its generated values.
    cube->facts(1)[r] = -2.5;
  }
  const std::string bytes = save(*cube);
  Cursor c{bytes};
  // Skips the preamble, meta header, cube magic and cube header, 60 bytes in all.
  c.at = 4 + 16 + 4 + 36;
  // The right side is evaluated first and already moves the position by four, hence the
  // subtraction. From 60, a length of 100 leads to 64 and then to 160.
  for (unsigned header = 0; header < 2 + 3; ++header) c.at += c.word() - 4;
  for (unsigned d = 0; d < 2; ++d) {
    // Each values section is a 32-byte header, with the compressed size at offset 8, followed by
    // that many bytes.
    const std::size_t header = c.at;
    c.at += 8;
    const std::uint32_t compressed = c.word();
    c.at = header + 32 + compressed;
  }
  unsigned columns = 0;
  while (c.at < bytes.size()) {
    const std::uint32_t size = c.word();
    // Steps over the second prefix word, which the worked example shows as 1 for a braid and 0 for
    // a plane.
    c.word();
    ASSERT_LE(c.at + size, bytes.size());
    const Bytes stored(bytes.begin() + static_cast<long>(c.at),
                       bytes.begin() + static_cast<long>(c.at + size));
    const Bytes content = c.compressed(size, 31);
    if (columns == 0) {
      // The cardinalities 300 and 7 multiply to 2100, which fits one 32-bit word per record, so
      // both dimensions share one column.
      EXPECT_EQ(content.size(), std::size_t{records} * 4) << "the braid of both dimensions";
    } else {
      // Column 0 is the braid, so column 10 is plane 1 of fact 1: 9 / 8 = 1, remainder 1.
      const unsigned fact = (columns - 1) / 8;
      EXPECT_EQ(content, plane_of(cube->facts(fact), records, (columns - 1) % 8))
          << "fact " << fact << ", plane " << (columns - 1) % 8;
    }
    EXPECT_EQ(stored, gzip_in_one_piece(content)) << "column " << columns;
    ++columns;
  }
  // One braid and eight planes for each of three facts make 25.
  EXPECT_EQ(columns, 1u + 3 * 8);
}

// The run share picks a column's deflate level from samples spread over the
// whole column, not from its head; tiny columns are read whole.
TEST(StorageFormat, RunShareLooksAtTheWholeColumn) {
  const std::size_t n = 3'000'000;
  Bytes runs(n, 0x40);
  // 3000 odd bytes each break two equal neighbour pairs, about 6000 of 3 million, so the share
  // stays near 0.998.
  for (std::size_t i = 500; i < n; i += 1000) runs[i] = 0x41;
  Bytes alternating(n);
  for (std::size_t i = 0; i < n; ++i) alternating[i] = static_cast<unsigned char>(i & 1);
  Bytes half = runs;  // runs, then bytes that never repeat their neighbour
  // Neighbours differ throughout this half, which brings the whole column to about 0.5. A sample
  // of the head alone would report nearly 1.
  for (std::size_t i = n / 2; i < n; ++i) half[i] = static_cast<unsigned char>(i % 251);
  const struct {
    const char* name;
    const Bytes& bytes;
    std::size_t n;
    double low, high;
  } cases[] = {
      {"one value, rare changes", runs, n, 0.99, 1.0},
      {"alternating", alternating, n, 0.0, 0.0},
      {"runs, then none", half, n, 0.45, 0.55},
      {"tiny column of runs", runs, 3, 1.0, 1.0},
      {"tiny column, alternating", alternating, 3, 0.0, 0.0},
      {"one byte", runs, 1, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    const double share = run_share(c.bytes.data(), c.n);
    EXPECT_GE(share, c.low) << c.name;
    EXPECT_LE(share, c.high) << c.name;
  }
  // Places the threshold between the two columns: rare changes still count as runs, a column that
  // is half runs does not.
  EXPECT_GE(run_share(runs.data(), n), kRunShare);
  EXPECT_LT(run_share(half.data(), n), kRunShare);
}

class CommentingWriter : public MicroWriter {
 public:
  using MicroWriter::MicroWriter;

 protected:
  // Gives text for a single field number; the test below finds it in the dimension's header.
  std::string comment(int field) override { return field == 1 ? "0123456789" : ""; }
};

TEST(StorageFormat, HeadersGrowWithTheirCommentAndNamesAreCut) {
  PTDirectSmartPtr<HyperCube> cube = worked_example();
  const std::string long_name(70, 'x');
  cube->fact_names[0] = long_name;
  std::ostringstream out;
  pvarn::raw_basic_ostream<char> raw(&out, false);
  CommentingWriter(*cube, 0).save(raw, nullptr);
  const std::string bytes = out.str();
  const std::size_t dim = 4 + 16 + 4 + 36;
  std::uint32_t length;
  std::memcpy(&length, bytes.data() + dim, 4);
  // 96 fixed bytes, ten characters and a terminator, against 100 bytes for a header without a
  // comment. The fact header therefore starts at dim + 107.
  EXPECT_EQ(length, 107u);
  EXPECT_EQ(bytes.substr(dim + 96, 11), std::string("0123456789") + '\0');
  const std::size_t fact = dim + 107;
  // The 64-byte slot keeps 63 of the 70 characters, since the last byte is reserved for the
  // terminator.
  EXPECT_EQ(bytes.substr(fact + 8, 64), std::string(63, 'x') + '\0');

  PTDirectSmartPtr<HyperCube> loaded = load(bytes);
  EXPECT_EQ(loaded->fact_names[0], std::string(63, 'x'));
  EXPECT_STREQ(loaded->record_type->field(0).name, "A");
}

TEST(StorageFormat, FieldWithArrayCountOneIsStoredWithoutArrayDimension) {
  PTDirectSmartPtr<HyperCube> cube =
      make_cube({{ovt::id_int32, 1, 3}, {ovt::id_char, 1, 2}}, 5, 0, 2);
  const std::string bytes = save(*cube);
  const std::size_t first = 4 + 16 + 4 + 36;
  // Storage order is by descending cardinality: the int32[1] first.
  std::uint32_t arraydim[2];
  std::memcpy(&arraydim[0], bytes.data() + first + 76, 4);
  std::memcpy(&arraydim[1], bytes.data() + first + 100 + 76, 4);
  // 11 is the code the worked example shows for a plain int32 (0x0B), so an array count of one
  // leaves no mark on this type.
  EXPECT_EQ(static_cast<unsigned char>(bytes[first + 72]), 11u);
  EXPECT_EQ(arraydim[0], 0u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[first + 100 + 72]), 2u)
      << "a char array is a FixedString";
  EXPECT_EQ(arraydim[1], 1u);
  expect_same_cube(*cube, *load(bytes));
}

// Metadata writers and readers that write and check a fixed text.
struct TextWriter : MicroAttrWriter {
  explicit TextWriter(std::string t) : text(std::move(t)) {}
  void write(pvarn::raw_ostream& out) override { out.write(text.data(), text.size()); }
  std::string text;
};
struct TextReader : MicroAttrReader {
  // Keeps the announced length apart from the text, and counts calls so that a test can see that
  // the reader was not used.
  void read(pvarn::raw_istream& in, std::uint32_t n) override {
    length = n;
    text.resize(n);
    in.read(text.data(), n);
    ++calls;
  }
  std::string text;
  std::uint32_t length = 0;
  int calls = 0;
};

TEST(StorageFormat, MetadataIsStoredAsTheModeWordSays) {
  PTDirectSmartPtr<HyperCube> cube = worked_example();
  // 303 characters, mostly one letter, so the compressed form is sure to be shorter.
  const std::string plain = std::string(300, 'm') + "end";
  TextWriter writer(plain);
  struct Case {
    std::uint32_t mode;
    unsigned char compression;
  };
  // The top four bits select the compression, and the low 16 bits have no effect: 0x0000FFFF
  // stores plain text, 0x1000ABCD a gzip stream.
  for (const Case& c :
       {Case{0, 0}, Case{0x0000FFFF, 0}, Case{0x10000000, 1}, Case{0x1000ABCD, 1}}) {
    const std::string bytes = save(*cube, &writer, c.mode);
    std::uint32_t attrsize, uncompressed;
    // The stored size is in the meta header, after the preamble and length word. The mode header
    // starts at 20, with its compression byte at offset 4 and the original size at offset 8; the
    // block begins at 44.
    std::memcpy(&attrsize, bytes.data() + 8, 4);
    std::memcpy(&uncompressed, bytes.data() + 20 + 8, 4);
    EXPECT_EQ(static_cast<unsigned char>(bytes[20 + 4]), c.compression) << c.mode;
    EXPECT_EQ(uncompressed, plain.size()) << c.mode;
    if (c.compression == 0) {
      EXPECT_EQ(attrsize, plain.size());
      EXPECT_EQ(bytes.substr(44, plain.size()), plain);
    } else {
      EXPECT_LT(attrsize, plain.size());
      EXPECT_EQ(bytes.substr(44, 2), "\x1f\x8b") << "a gzip stream";
    }
    // The stored size covers the block alone, without the 24 bytes of the mode header.
    EXPECT_EQ(bytes.substr(44 + attrsize, 4), "MY\r\n");
    TextReader reader;
    expect_same_cube(*cube, *load(bytes, &reader));
    EXPECT_EQ(reader.text, plain);
    EXPECT_EQ(reader.length, plain.size());
    expect_same_cube(*cube, *load(bytes));  // a block without reader is dropped
  }
}

TEST(StorageFormat, EmptyOrMissingMetadataLeavesNoModeHeader) {
  PTDirectSmartPtr<HyperCube> cube = worked_example();
  TextWriter empty("");
  const std::string without = save(*cube);
  EXPECT_EQ(save(*cube, &empty), without);
  EXPECT_EQ(save(*cube, &empty, 0), without);
  // Right after the 16-byte meta header, at offset 20, comes the cube magic where a mode header
  // would otherwise start.
  EXPECT_EQ(without.substr(20, 4), "MY\r\n");
  TextReader reader;
  load(without, &reader);
  EXPECT_EQ(reader.calls, 0);
}

TEST(StorageFormat, OlderAndNewerMetadataVersions) {
  PTDirectSmartPtr<HyperCube> cube = worked_example();
  TextWriter writer("meta");
  // Version 0x0100: no mode header, the block is stored as it is.
  std::string old = save(*cube, &writer, 0);
  // Cutting the 24 bytes from offset 20 removes the mode header, and the version bytes at 12 and
  // 13 are then set to 00 01. The block must have been saved with mode 0, as this version stores
  // it uncompressed.
  old.erase(20, 24);
  old[12] = 0x00, old[13] = 0x01;
  TextReader reader;
  expect_same_cube(*cube, *load(old, &reader));
  EXPECT_EQ(reader.text, "meta");
  // Without metadata the version is not looked at.
  std::string newer = save(*cube);
  newer[13] = 0x03;
  expect_same_cube(*cube, *load(newer));
}

TEST(StorageFormat, BadModeWordsAreRefusedAfterThePreamble) {
  PTDirectSmartPtr<HyperCube> cube = worked_example();
  struct Case {
    std::uint32_t mode;
    const char* text;
  };
  // Each algorithm has four bits of the mode word: compression from bit 28, hash from 24, crypto
  // from 20, signature from 16. Thus 0x00400000 >> 20 is crypto algorithm 4.
  for (const Case& c : {Case{0x20000000, "Unknown compression algorithm: 2"},
                        Case{0x03000000, "Unknown hash algorithm: 3"},
                        Case{0x00400000, "Unknown crypto algorithm: 4"},
                        Case{0x00050000, "Unknown public key signature algorithm: 5"}}) {
    std::ostringstream out;
    pvarn::raw_basic_ostream<char> raw(&out, false);
    // Constructed outside the try block, so the refusal has to come from save and not from the
    // constructor.
    MicroWriter writer(*cube, c.mode);
    try {
      writer.save(raw, nullptr);
      ADD_FAILURE() << c.text;
    } catch (const bad_header& e) {
      EXPECT_EQ(e.code(), 0x80003);
      EXPECT_STREQ(e.what(), c.text);
    }
    EXPECT_EQ(out.str(), "YM\r\n");
  }
}

}  // namespace
