/*
 * Checks the bytes in which a slice keeps its dimension filter: a number of records, then for each
 * dimension its name, value count, byte count and a block of bits, a set bit meaning an excluded
 * value. Payloads come from a live filter, from a component written and read back, or from
 * hand-made byte lists. Loaded bytes wait in the filter object and take effect when the slice
 * activates, so the tests load them while it is inactive. Bytes that cannot be read raise
 * EReadError and are not kept.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <iomanip>
#include <sstream>

#include "platform/classes/memory_stream.h"
#include "platform/classes/object_text.h"
#include "tests/components/views/slice_fixture.h"

namespace slice_test {
namespace {

using Bytes = std::vector<uint8_t>;

// path_ is empty until region_cube() runs, and TearDown() removes a file just when there is one.
class StoredFilterTest : public SliceTest {
 protected:
  // A cube with the one dimension Region of count values ("r000" ...) and a
  // slice showing it vertically.
  void region_cube(int count) {
    // Named per test: the tests of this suite run side by side.
    path_ = ::testing::TempDir() + "stored_filter_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".csv";
    {
      // The enclosing block closes the stream, so the whole file is written before ImportData()
      // reads it.
      std::ofstream out(path_, std::ios::binary);
      // Padding to three digits keeps text order equal to number order: r009 comes before r010, so
      // value index and number agree.
      for (int i = 0; i < count; ++i) out << "r" << std::setw(3) << std::setfill('0') << i << ";1\n";
    }
    cube->get_dims()->Add("Region", oft_String);
    cube->get_basefacts()->Add("V", dsa_SUM);
    cube->ImportData(path_, 0);
    ASSERT_TRUE(cube->get_active());
    slice = std::make_unique<TZervaSlice>(nullptr, cube.get());
    slice->get_dims()->Add("Region", da_vertical, -1);
  }
  void TearDown() override {
    SliceTest::TearDown();
    if (!path_.empty()) std::remove(path_.c_str());
  }
  TCubeDim* region() const { return dim("Region"); }
  // Returns a copy, because the stream and its memory end with this function.
  static Bytes bytes_of(TDimsFilterImpl* impl) {
    TMemoryStream out;
    impl->write_stored_data(&out);
    const auto* p = static_cast<const uint8_t*>(out.Memory());
    return Bytes(p, p + out.Size());
  }
  // The stream is not rewound before set_stored_data(), unlike in round_trip(), where reading
  // starts at the current position.
  static void set_bytes(TDimsFilterImpl* impl, const Bytes& b) {
    TMemoryStream in;
    in.Write(b.data(), static_cast<int32_t>(b.size()));
    impl->set_stored_data(&in);
  }
  // Writes the slice as a form and reads it into a new slice.
  static std::unique_ptr<TZervaSlice> round_trip(TZervaSlice* from, TZervaCube* cube) {
    TMemoryStream binary;
    binary.WriteComponent(from);
    // Writing leaves the position at the end; without this the read would find nothing.
    binary.SetPosition(0);
    auto to = std::make_unique<TZervaSlice>(nullptr, cube);
    binary.ReadComponent(to.get());
    return to;
  }

  std::string path_;
};

// Of ten values, 1 and 8 are excluded. Value 1 is bit 1 of the first byte (0x02) and value 8 is
// bit 0 of the second (0x01), the last two bytes here. The value count 0x0A and the byte count
// 0x02 stand before them.
TEST_F(StoredFilterTest, PayloadIsByteExact) {
  region_cube(10);
  slice->set_active(true);
  filter()->FilterValueByNdx(region(), 1, true);
  filter()->FilterValueByNdx(region(), 8, true);
  filter()->Apply();
  EXPECT_EQ(bytes_of(slice->get_filter_impl()),
            (Bytes{0x02, 0x01, 0x06, 0x06, 'R', 'e', 'g', 'i', 'o', 'n', 0x02, 0x0A, 0x02, 0x02, 0x02, 0x01}));
}

// The block takes (values + 7) / 8 bytes: 1 for 8 values, 2 for 9 and 25 (0x19) for 200. The count
// 200 no longer fits a signed byte, so it is written in two bytes, low byte first.
TEST_F(StoredFilterTest, ByteCountsFollowTheBitCount) {
  struct Case {
    int values;
    Bytes counts;  // bit count and byte count as written
    Bytes bits;    // value 0 and the last value excluded
  };
  const Case cases[] = {
      {8, {0x02, 0x08, 0x02, 0x01}, {0x81}},
      {9, {0x02, 0x09, 0x02, 0x02}, {0x01, 0x01}},
      {200, {0x03, 0xC8, 0x00, 0x02, 0x19}, {}},
  };
  for (const Case& c : cases) {
    // The slice goes before the cube it was built on; each case then gets a cube of its own size.
    slice.reset();
    cube = std::make_unique<TZervaCube>(nullptr);
    region_cube(c.values);
    slice->set_active(true);
    filter()->FilterValueByNdx(region(), 0, true);
    filter()->FilterValueByNdx(region(), c.values - 1, true);
    filter()->Apply();
    const Bytes b = bytes_of(slice->get_filter_impl());
    // The counts start at offset 10: 2 bytes for the number of records and 8 for the name Region
    // with its prefix.
    const Bytes counts(b.begin() + 10, b.begin() + 10 + static_cast<long>(c.counts.size()));
    EXPECT_EQ(counts, c.counts) << c.values;
    const Bytes bits(b.begin() + 10 + static_cast<long>(c.counts.size()), b.end());
    ASSERT_EQ(bits.size(), static_cast<size_t>((c.values + 7) / 8)) << c.values;
    // The case of 200 values lists no bits; its block is checked by size and by the bit of value
    // 0.
    if (!c.bits.empty()) {
      EXPECT_EQ(bits, c.bits) << c.values;
    }
    EXPECT_EQ(bits.front() & 1, 1);
  }
}

TEST_F(StoredFilterTest, FormRoundTripKeepsTheFilterUntilActivation) {
  region_cube(10);
  // No filter object, or a filter without anything: no property at all.
  TMemoryStream plain;
  // The property's name would appear as plain text in the binary form, so searching for it shows
  // whether it was written.
  plain.WriteComponent(slice.get());
  EXPECT_EQ(std::string(static_cast<const char*>(plain.Memory()), static_cast<size_t>(plain.Size())).find("OldFilterData"),
            std::string::npos);

  slice->set_active(true);
  filter()->FilterValueByNdx(region(), 3, true);
  filter()->Apply();
  const Bytes stored = bytes_of(slice->get_filter_impl());
  auto loaded = round_trip(slice.get(), cube.get());
  ASSERT_TRUE(loaded->has_filter_object());
  // Saved again before it activates, the waiting bytes go out unchanged.
  auto again = round_trip(loaded.get(), cube.get());
  EXPECT_EQ(bytes_of(again->get_filter_impl()), stored);

  // Activation turns the waiting bytes into a filter: value 3 is out again and its neighbour is
  // not.
  again->set_active(true);
  EXPECT_EQ(again->GetDimensionsFilter()->ValueStateByNdx(region(), 3), fs_FilteredOut);
  EXPECT_EQ(again->GetDimensionsFilter()->ValueStateByNdx(region(), 4), fs_Visible);
}

// Each payload holds the case's record followed by a fitting one for Region that excludes value 2
// (0x04 is bit 2). A record for an unknown dimension is passed over and the next one applies. A
// Region record that does not fit the cube's ten values leaves Region unfiltered, even with the
// fitting one behind it.
TEST_F(StoredFilterTest, ReplaySkipsMissingDimensionsAndDropsStaleOnes) {
  region_cube(10);
  const Bytes other = {0x06, 0x05, 'O', 't', 'h', 'e', 'r', 0x02, 0x03, 0x02, 0x01, 0x02};
  const Bytes region10 = {0x06, 0x06, 'R', 'e', 'g', 'i', 'o', 'n', 0x02, 0x0A, 0x02, 0x02, 0x04, 0x00};
  const Bytes region11 = {0x06, 0x06, 'R', 'e', 'g', 'i', 'o', 'n', 0x02, 0x0B, 0x02, 0x02, 0x04, 0x00};
  const Bytes short_block = {0x06, 0x06, 'R', 'e', 'g', 'i', 'o', 'n', 0x02, 0x0A, 0x02, 0x01, 0x04};
  struct Case {
    const char* what;
    Bytes records;
    bool filtered;
  };
  const Case cases[] = {
      {"missing dimension skipped", other, true},
      {"value count changed", region11, false},
      {"block shorter than its bits", short_block, false},
  };
  for (const Case& c : cases) {
    // Stored bytes are replayed on activation, so the slice has to be inactive before each payload
    // is set.
    slice->set_active(false);
    // The number of records, 2: the case's own and region10.
    Bytes payload = {0x02, 0x02};
    payload.insert(payload.end(), c.records.begin(), c.records.end());
    payload.insert(payload.end(), region10.begin(), region10.end());
    set_bytes(slice->get_filter_impl(), payload);
    slice->set_active(true);
    EXPECT_EQ(filter()->HasFilter(region()), c.filtered) << c.what;
    if (c.filtered) {
      EXPECT_EQ(filter()->ValueStateByNdx(region(), 2), fs_FilteredOut) << c.what;
    }
  }
}

TEST_F(StoredFilterTest, MalformedPayloadIsRefusedWithoutReadingPastItsEnd) {
  region_cube(10);
  const Bytes good = {0x02, 0x01, 0x06, 0x06, 'R', 'e', 'g', 'i', 'o', 'n', 0x02, 0x0A, 0x02, 0x02, 0x02, 0x01};
  TDimsFilterImpl* impl = slice->get_filter_impl();
  // Every proper prefix is cut inside a value.
  for (size_t n = 1; n < good.size(); ++n) {
    // Prefixes start at length 1, because an empty payload is accepted, as the end of this test
    // shows.
    Bytes cut(good.begin(), good.begin() + static_cast<long>(n));
    EXPECT_THROW(set_bytes(impl, cut), EReadError) << n;
    EXPECT_FALSE(impl->has_stored_data()) << n;
  }
  const Bytes bad[] = {
      {0x02, 0xFF},                                       // negative count
      {0x04, 0xFF, 0xFF, 0xFF, 0x7F},                     // a huge count and nothing behind it
      {0x02, 0x01, 0x0C, 0xFF, 0xFF, 0xFF, 0x7F},         // a huge long string
      {0x02, 0x01, 0x06, 0x01, 'R', 0x02, 0x0A, 0x02, 0xFE},  // negative byte count
      {0x09},                                             // unknown value type
  };
  for (const Bytes& b : bad) EXPECT_THROW(set_bytes(impl, b), EReadError);
  // Through a form: the reader's error, nothing kept.
  TMemoryStream text;
  // The hex data stops after three of the name's six letters, so the error comes up while the
  // component is being read.
  const std::string form = "object S: TZervaSlice\n  OldFilterData = {02010606526567}\nend\n";
  text.Write(form.data(), static_cast<int32_t>(form.size()));
  text.SetPosition(0);
  TMemoryStream binary;
  ObjectTextToBinary(&text, &binary);
  binary.SetPosition(0);
  TZervaSlice target(nullptr);
  EXPECT_THROW(binary.ReadComponent(&target), EReadError);
  EXPECT_FALSE(target.has_filter_object());
  // An empty payload keeps nothing; a count of 0 is a valid empty filter.
  set_bytes(impl, {});
  EXPECT_FALSE(impl->has_stored_data());
  set_bytes(impl, {0x02, 0x00});
  EXPECT_TRUE(impl->has_stored_data());
}

}  // namespace
}  // namespace slice_test
