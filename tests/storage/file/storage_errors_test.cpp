/*
 * Damages a small saved cube in one place at a time and checks that loading refuses it with the
 * expected exception class, code and text. The saved bytes have fixed offsets up to the values
 * block; what follows is found through sizes read from the bytes, so each edit works on a fresh
 * copy of an intact save. Later tests replace the byte source or sink by one that gives out after
 * a set number of bytes, to tell read errors from early ends and to see that writing stops. The
 * last ones cover cubes the writer refuses and the helpers that check stream states and word zlib
 * errors.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "storage/file/storage_error.h"
#include "storage/file/storage_codec.h"
#include "storage_test_util.h"

namespace {

using namespace storage_test;

// A cube of 3 records: dimension A (int32, 2 values), fact F.
PTDirectSmartPtr<HyperCube> small_cube() {
  PTDirectSmartPtr<HyperCube> cube = make_cube({{ovt::id_int32, 0, 2}}, 3, 1, 1);
  // The expected messages name the dimension, so its name must be A.
  ovt::SLayout layout;
  layout.items.emplace_back(ovt::id_int32, 0, 0u, "A");
  cube->record_type = ovt::SType(std::string(), layout);
  cube->fact_names[0] = "F";
  return cube;
}

// Offsets in a storage of small_cube() without metadata.
constexpr std::size_t kMeta = 4, kCube = 24, kDim = 60, kFact = 160, kValues = 260;

// Copies through memcpy because the offset need not be aligned. The four bytes must already exist,
// as the string is not extended.
void put_u32(std::string& s, std::size_t at, std::uint32_t v) {
  std::memcpy(&s[at], &v, 4);
}
std::uint32_t get_u32(const std::string& s, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, &s[at], 4);
  return v;
}
// The first braid follows the 32-byte values header and the compressed block, whose size is the
// word at offset 8 of that header. A block of 16 bytes would put the braid at 260 + 32 + 16 = 308.
// Call it before changing that word, or the result moves.
std::size_t braid_at(const std::string& s) {
  return kValues + 32 + get_u32(s, kValues + 8);
}

// Replaces the values block of the first dimension by a zlib stream of `content`.
void replace_values(std::string& s, const std::string& content) {
  const std::vector<unsigned char> z = compress_values(content.data(), content.size());
  // The new sizes go into a copy, because the replacement below still needs the old compressed
  // size from s to know how many bytes to remove.
  std::string header = s.substr(kValues, 32);
  put_u32(header, 8, static_cast<std::uint32_t>(z.size()));
  // Both sizes match the new stream, so it inflates without error and loading gets as far as
  // checking the content itself.
  put_u32(header, 12, static_cast<std::uint32_t>(content.size()));
  s.replace(kValues, 32 + get_u32(s, kValues + 8), header + std::string(z.begin(), z.end()));
}

enum Kind { kStorage, kBad, kZlib };

// One way to spoil a saved cube and the exact refusal it must cause.
struct Case {
  const char* name;
  // Edits the bytes in place. It may be null when the caller hands over bytes that are already
  // damaged, since expect_refused does not call it.
  std::function<void(std::string&)> damage;
  Kind kind;
  // Values from 0x80001 up are the storage's own codes; negative ones are zlib's return codes,
  // such as -3 for damaged data and -5 for a buffer error.
  int code;
  std::string text;
};

// The storage error that loading the bytes raises; checks its class, code and text.
void expect_refused(const std::string& bytes, const Case& c) {
  try {
    load(bytes);
    // Reached only if load returns normally. An exception of an unrelated type leaves the function
    // and fails the test too.
    ADD_FAILURE() << c.name << ": loaded";
  } catch (const storage_error& e) {
    // The catch clause also accepts derived classes, so the dynamic type is compared to tell a
    // plain storage_error from bad_header and storage_zlib_error.
    const std::type_info& want = c.kind == kStorage ? typeid(storage_error)
                                 : c.kind == kBad   ? typeid(bad_header)
                                                    : typeid(storage_zlib_error);
    EXPECT_EQ(typeid(e), want) << c.name << ": " << e.what();
    EXPECT_EQ(e.code(), c.code) << c.name;
    EXPECT_EQ(e.what(), c.text) << c.name;
  }
}

TEST(StorageErrors, EveryRejectionHasItsClassCodeAndText) {
  const std::string good = save(*small_cube());
  const std::string not_supported =
      "The non-zero array dimension is not supported for any storage types except FixedString";
  // The edits rely on field positions. In the cube header, offset 12 holds the record count, 16
  // the number of dimensions and 18 that of braids; in a dimension header, 72 holds the type, 76
  // the array dimension, 80 the number of unique values and 84 the position. The numbers sit just
  // past a limit: the two int32 values take 8 bytes, so a declared size of 9 inflates short and 7
  // leaves too little room, while 4 unique values exceed the 3 records.
  const std::vector<Case> cases = {
      {"NoPreamble", [](std::string& s) { s[1] = 'X'; }, kStorage, 0x80001,
       "The stream isn't a microcube storage!"},
      {"ShortMetaHeader", [](std::string& s) { put_u32(s, kMeta, 15); }, kBad, 0x80003,
       "Illegal header: KVOLAP::StorageMetaHeader"},
      {"StreamEndsInMetaHeader", [](std::string& s) { s.resize(12); }, kBad, 0x80003,
       "Illegal header: KVOLAP::StorageMetaHeader"},
      {"ShortCubeHeader", [](std::string& s) { put_u32(s, kCube, 35); }, kBad, 0x80003,
       "Illegal header: KVOLAP::StorageCubeHeader"},
      {"ShortDimensionHeader", [](std::string& s) { put_u32(s, kDim, 99); }, kBad, 0x80003,
       "Illegal header: KVOLAP::StorageDimensionHeader"},
      {"HugeFactHeader", [](std::string& s) { put_u32(s, kFact, 0xFFFFFFF0); }, kBad, 0x80003,
       "Illegal header: KVOLAP::StorageDimensionHeader"},
      {"ShortValuesHeader", [](std::string& s) { put_u32(s, kValues, 31); }, kBad, 0x80003,
       "Illegal header: KVOLAP::StorageDimensionValuesHeader"},
      {"NoCubeMagic", [](std::string& s) { s[20] = 'm'; }, kStorage, 0x80002,
       "The storage doesn't contain a valid microcube!"},
      {"NoDimensions", [](std::string& s) { s[kCube + 16] = 0; }, kBad, 0x80003,
       "Bad storage header: the number of dimensions is out of range"},
      {"TooManyDimensions", [](std::string& s) { s[kCube + 16] = static_cast<char>(128); }, kBad,
       0x80003, "Bad storage header: the number of dimensions is out of range"},
      {"NoRecords", [](std::string& s) { put_u32(s, kCube + 12, 0); }, kBad, 0x80003,
       "Storage header specifies zero number of records"},
      {"NoValues", [](std::string& s) { put_u32(s, kDim + 80, 0); }, kBad, 0x80003,
       "The number of unique values in dimension A is out of range"},
      {"MoreValuesThanRecords", [](std::string& s) { put_u32(s, kDim + 80, 4); }, kBad, 0x80003,
       "The number of unique values in dimension A is out of range"},
      {"FactNotDouble", [](std::string& s) { s[kFact + 72] = 13; }, kBad, 0x80003,
       "Illegal fact datatype: 13"},
      {"FactWithValues", [](std::string& s) { put_u32(s, kFact + 80, 1); }, kBad, 0x80003,
       "The 'unique values' field of a fact header must be 0"},
      {"UndefinedType", [](std::string& s) { s[kDim + 72] = 4; }, kBad, 0x80003,
       "Illegal microcube storage data type: 4"},
      {"ArrayOfInt", [](std::string& s) { put_u32(s, kDim + 76, 1); }, kBad, 0x80003,
       not_supported},
      {"ValuesInflateShort", [](std::string& s) { put_u32(s, kValues + 12, 9); }, kStorage, 0x80007,
       "Error inflating data: the specified and the real uncompressed sizes differ"},
      {"ValuesInflateLong", [](std::string& s) { put_u32(s, kValues + 12, 7); }, kZlib, -5,
       "buffer error"},
      {"ValuesDamaged", [](std::string& s) { s[kValues + 32] ^= 0x55; }, kZlib, -3, "data error"},
      {"BraidInflatesShort", [](std::string& s) { put_u32(s, kCube + 12, 4); }, kStorage, 0x80007,
       "Error inflating data: the specified and the real uncompressed sizes differ"},
      {"BraidDamaged", [](std::string& s) { s[braid_at(s) + 8] ^= 0x1F; }, kZlib, -3, "data error"},
      // A stream cut inside its data cannot be told from damaged data.
      {"BraidCut", [](std::string& s) { put_u32(s, braid_at(s), get_u32(s, braid_at(s)) - 6); },
       kZlib, -3, "data error"},
      {"EndInPreamble", [](std::string& s) { s.resize(3); }, kStorage, 0x80006,
       "Unexpected end of source stream"},
      {"EndInLengthWord", [](std::string& s) { s.resize(kDim + 2); }, kStorage, 0x80006,
       "Unexpected end of source stream"},
      {"EndInValuesBlock", [](std::string& s) { s.resize(kValues + 34); }, kStorage, 0x80006,
       "Unexpected end of source stream"},
      {"EndInBraidPrefix", [](std::string& s) { s.resize(braid_at(s) + 5); }, kStorage, 0x80006,
       "Unexpected end of source stream"},
      {"EndInFirstPlane",
       [](std::string& s) { s.resize(braid_at(s) + 8 + get_u32(s, braid_at(s)) + 10); }, kStorage,
       0x80006, "Unexpected end of source stream"},
      {"EndInLastPlane", [](std::string& s) { s.resize(s.size() - 3); }, kStorage, 0x80006,
       "Error inflating fact #0: unexpected end of file"},
      {"LastPlaneDamaged", [](std::string& s) { s[s.size() - 12] ^= 0x40; }, kZlib, -3,
       "data error"},
      // Huge sizes allocate only what the stream delivers.
      {"HugeValuesBlock", [](std::string& s) { put_u32(s, kValues + 8, 0xFFFFFFF0); }, kStorage,
       0x80006, "Unexpected end of source stream"},
      {"HugeInflatedValues", [](std::string& s) { put_u32(s, kValues + 12, 0xFFFFFFF0); }, kStorage,
       0x80007, "Error inflating data: the specified and the real uncompressed sizes differ"},
      {"HugeRecordCount", [](std::string& s) { put_u32(s, kCube + 12, 0xFFFFFFFF); }, kStorage,
       0x80007, "Error inflating data: the specified and the real uncompressed sizes differ"},
      {"HugeBraid", [](std::string& s) { put_u32(s, braid_at(s), 0xFFFFFFFF); }, kStorage, 0x80006,
       "Unexpected end of source stream"},
      {"HugeMetadata", [](std::string& s) { put_u32(s, kMeta + 4, 0xFFFFFFFF); }, kBad, 0x80003,
       "Illegal header: KVOLAP::StorageModeHeader"},  // the cube magic read as a huge mode header
      // Invariants that only a damaged or hostile file breaks.
      {"PositionOutOfRange", [](std::string& s) { put_u32(s, kDim + 84, 1); }, kBad, 0x80003,
       "Bad storage header: dimension position 1 is out of range or repeated"},
      {"NoBraids", [](std::string& s) { s[kCube + 18] = 0; }, kBad, 0x80003,
       "Bad storage header: the number of braids is out of range"},
      {"BraidWithTwoDimensionsOfOne", [](std::string& s) { put_u32(s, braid_at(s) + 4, 2); }, kBad,
       0x80003,
       "Bad storage header: the braid dimension counts do not add up to the number of dimensions"},
      {"BraidWithoutDimensions", [](std::string& s) { put_u32(s, braid_at(s) + 4, 0); }, kBad,
       0x80003,
       "Bad storage header: the braid dimension counts do not add up to the number of dimensions"},
      {"FixedSizeBlockTooShort", [](std::string& s) { replace_values(s, std::string(7, '\1')); },
       kBad, 0x80003, "The values block does not hold 2 values of its type"},
      {"FixedStringWithoutWidth",
       [](std::string& s) {
         // Type 2 is FixedString, the one type that takes an array dimension, and a width of 0 is
         // refused.
         s[kDim + 72] = 2;
         put_u32(s, kDim + 76, 0);
       },
       kBad, 0x80003, "The array dimension of FixedString dimension A is out of range: 0"},
      {"FixedStringValueTooLong",
       [](std::string& s) {
         s[kDim + 72] = 2;
         put_u32(s, kDim + 76, 2);
         // Five bytes cannot be read as two values of at most 2 characters. The block is rebuilt
         // as a valid zlib stream, so the refusal comes from its content and not from inflating.
         replace_values(s, std::string("ab") + "xyz");
       },
       kBad, 0x80003, "The values block does not hold 2 values of its type"},
      {"StringBlockWithoutLastNul",
       [](std::string& s) {
         s[kDim + 72] = 3;
         // The explicit length keeps the embedded NUL; without it the string would end after a.
         // The second text has no terminator.
         replace_values(s, std::string("a\0b", 3));
       },
       kBad, 0x80003, "The values block does not hold 2 values of its type"},
      {"StringBlockWithTooManyTexts",
       [](std::string& s) {
         s[kDim + 72] = 3;
         // Three terminated texts, while the header still announces two values.
         replace_values(s, std::string("a\0b\0c\0", 6));
       },
       kBad, 0x80003, "The values block does not hold 2 values of its type"},
  };
  for (const Case& c : cases) {
    // Each case starts from the intact bytes, so damages do not add up and the fixed offsets hold.
    std::string bytes = good;
    c.damage(bytes);
    expect_refused(bytes, c);
  }
}

TEST(StorageErrors, ModeAndVersionOfAMetadataBlock) {
  struct Writer : MicroAttrWriter {
    void write(pvarn::raw_ostream& out) override { out.write("meta", 4); }
  } writer;
  // With a metadata writer the block's mode header starts at offset 20, so the offsets defined
  // above for a save without metadata do not apply past that point.
  const std::string good = save(*small_cube(), &writer, 0);
  std::string version = good;
  // A 3 in this byte makes the version read as 300 in the message.
  version[13] = 3;
  expect_refused(
      version, {"Version", nullptr, kBad, 0x80003, "The metadata version '300' is not supported"});
  std::string compression = good;
  // The compression field follows the length word of the mode header, at 20 + 4.
  compression[24] = 2;
  expect_refused(compression,
                 {"Compression", nullptr, kBad, 0x80003, "Unknown compression algorithm: 2"});
  std::string mode = good;
  // The word at 20 is the mode header's own length, and 23 is too short for it.
  put_u32(mode, 20, 23);
  expect_refused(
      mode, {"ShortMode", nullptr, kBad, 0x80003, "Illegal header: KVOLAP::StorageModeHeader"});
}

// A byte source that fails after `good` bytes.
class FailingStream : public pvarn::raw_istream {
 public:
  // The limit must not exceed the number of bytes given, because read_data checks only against the
  // limit before copying.
  FailingStream(std::string bytes, std::size_t good) : bytes_(std::move(bytes)), good_(good) {}

 protected:
  std::size_t read_data(void* buffer, std::size_t n) override {
    // Keeps the unsigned subtraction from wrapping. With a limit of 2, a first read of 4 bytes
    // gets 2 and the next gets 0.
    const std::size_t room = at_ < good_ ? good_ - at_ : 0;
    const std::size_t k = std::min(n, room);
    std::memcpy(buffer, bytes_.data() + at_, k);
    at_ += k;
    // Sets badbit and not eofbit, which is what separates a read error from an end of stream.
    // Combining it with the current state keeps bits set earlier.
    if (k < n) clear(state() | badbit);
    return k;
  }

 private:
  std::string bytes_;
  std::size_t good_;
  std::size_t at_ = 0;
};

TEST(StorageErrors, AFailingStreamIsAReadErrorNotAnEnd) {
  const std::string good = save(*small_cube());
  // Failing inside the rest of a header is an illegal header.
  const std::pair<std::size_t, int> cases[] = {
      {2, 0x80004}, {kDim + 50, 0x80003}, {kValues + 40, 0x80004}, {good.size() - 20, 0x80004}};
  for (const auto& [cut, code] : cases) {
    // The cuts fall in the preamble, a dimension header, the values block and the data near the
    // end. The preamble cut expects 0x80004, where the same part missing from a shorter stream
    // gives 0x80006.
    FailingStream in(good, cut);
    try {
      // The constructor does the reading, so nothing else needs to be called on the object.
      MicroStorage storage(in, nullptr);
      ADD_FAILURE() << cut;
    } catch (const storage_error& e) {
      EXPECT_EQ(e.code(), code) << cut << ": " << e.what();
    }
  }
}

TEST(StorageErrors, AStreamCutInsideTheLastPlaneLoadsItsStorageButNotItsCube) {
  std::string bytes = save(*small_cube());
  bytes.resize(bytes.size() - 5);
  // Stays outside the try block: the cut must go unnoticed here, and an exception at this point
  // fails the test.
  PTDirectSmartPtr<MicroStorage> storage = read_storage(bytes);
  try {
    // The missing bytes come to light only now, when the cube is built and the fact's last plane
    // is inflated.
    MicroCube cube(*storage);
    ADD_FAILURE() << "built";
  } catch (const storage_error& e) {
    EXPECT_EQ(e.code(), 0x80006);
    EXPECT_STREQ(e.what(), "Error inflating fact #0: unexpected end of file");
  }
}

// A sink that takes `room` bytes and then fails; counts the writes tried after.
class FullSink : public pvarn::raw_ostream {
 public:
  explicit FullSink(std::size_t room) : room_(room) {}
  std::size_t taken = 0;
  int late_writes = 0;

 protected:
  std::size_t write_data(const void*, std::size_t n) override {
    // The write that first falls short is not counted, only those after it. A write ending exactly
    // at the limit succeeds in full, yet the next one would count as late, so the limits used
    // below have to fall inside a write.
    if (taken == room_) ++late_writes;
    // The count never passes the limit, so the subtraction cannot wrap.
    const std::size_t k = std::min(n, room_ - taken);
    taken += k;
    return k;
  }

 private:
  std::size_t room_;
};

TEST(StorageErrors, WriterStopsAtAFailingStream) {
  PTDirectSmartPtr<HyperCube> cube = small_cube();
  // A complete save of the same cube gives the size from which a limit near the end is taken.
  const std::size_t size = save(*cube).size();
  for (std::size_t room : {std::size_t{2}, kValues + 10, size - 30}) {
    FullSink out(room);
    try {
      MicroWriter(*cube, 0).save(out, nullptr);
      ADD_FAILURE() << room;
    } catch (const storage_error& e) {
      EXPECT_EQ(typeid(e), typeid(storage_error));
      EXPECT_EQ(e.code(), 0x80005);
      EXPECT_STREQ(e.what(), "Error in the output stream while writing a microcube!");
    }
    // Once a write has come up short, the writer must not try another.
    EXPECT_EQ(out.late_writes, 0) << room;
  }
}

TEST(StorageErrors, WriterRefusesACubeWithoutAStoredForm) {
  PTDirectSmartPtr<HyperCube> cube = small_cube();
  for (int cardinality : {0, 4}) {
    // With 3 records the allowed range is 1 to 3, so 0 and 4 lie just outside it on either side.
    cube->cardinalities[0] = cardinality;
    try {
      // The constructor itself refuses the cube, before any output stream is involved.
      MicroWriter writer(*cube, 0);
      ADD_FAILURE() << cardinality;
    } catch (const bad_header& e) {
      EXPECT_STREQ(e.what(), "The number of unique values in dimension A is out of range");
    }
  }
  // Names are stored with at most 63 characters; a file with two equal names
  // would not load.
  PTDirectSmartPtr<HyperCube> named =
      make_cube({{ovt::id_int32, 0, 2}, {ovt::id_int32, 0, 2}}, 3, 0, 1);
  ovt::SLayout layout;
  // The names have 64 characters and differ only in the last, so cutting them to 63 makes them
  // equal.
  layout.items.emplace_back(ovt::id_int32, 0, 0u, std::string(63, 'n') + "1");
  layout.items.emplace_back(ovt::id_int32, 0, 0u, std::string(63, 'n') + "2");
  named->record_type = ovt::SType(std::string(), layout);
  EXPECT_THROW(MicroWriter(*named, 0), bad_header);
}

TEST(StorageErrors, ChecksOfStreamStates) {
  // Holds no bytes and is never read; the test sets its state bits by hand.
  FailingStream ended("", 0);
  ended.clear(pvarn::raw_ios::eofbit);
  EXPECT_NO_THROW(check_input(ended, true)) << "an end without failure passes";
  ended.clear(pvarn::raw_ios::eofbit | pvarn::raw_ios::failbit);
  // The same state passes with false and throws with true, so the flag decides whether a failure
  // at the end of the stream counts as an error.
  EXPECT_NO_THROW(check_input(ended, false));
  EXPECT_THROW(check_input(ended, true), storage_error);
  EXPECT_EQ(zlib_error_text(7), "unknown");
  // Code -1 is Z_ERRNO, for which zlib leaves the cause in errno. It is set right before the call,
  // as other library calls may overwrite it.
  errno = ENOSPC;
  EXPECT_EQ(zlib_error_text(-1), std::strerror(ENOSPC));
  // The error keeps zlib's own code, here -4 for Z_MEM_ERROR, and takes its text from that code.
  EXPECT_EQ(make_zlib_error(-4).code(), -4);
  EXPECT_STREQ(make_zlib_error(-4).what(), "insufficient memory");
}

}  // namespace
