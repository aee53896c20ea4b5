/*
 * Checks the two halves of storing a dimension's values: the mapping between field types and
 * one-byte-range storage codes, and the packing of a value table into bytes and back. The value
 * tests put known elements into a generated one-dimension cube, serialize them, compare the exact
 * bytes, then rebuild a table from those same bytes. The code, width and number of values are
 * passed again on the way back, so both calls must be given the same ones.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "storage/file/storage_error.h"
#include "storage/file/storage_types.h"
#include "storage/file/storage_values.h"
#include "storage_test_util.h"

namespace {

using namespace storage_test;
using namespace ovt;

// For id_char the count selects the code: 0 gives 1, while 1 and 40 both give 2, so the width
// itself is not part of the code. For int32 a count of 1 still passes as a scalar; the first case
// below shows 2 being refused.
TEST(StorageTypes, MapsFieldTypesToCodes) {
  EXPECT_EQ(storage_type_of(id_char, 0), 1);
  EXPECT_EQ(storage_type_of(id_char, 1), 2);
  EXPECT_EQ(storage_type_of(id_char, 40), 2);
  EXPECT_EQ(storage_type_of(id_int32, 1), 11);
  EXPECT_EQ(storage_type_of(id_string_ptr, 0), 3);
  EXPECT_EQ(storage_type_of(id_timestamp, 0), 19);
  struct Case {
    int id, count;
    const char* text;
  };
  for (const Case& c : {Case{id_int32, 2, "Arrays of type int32 are not allowed"},
                        Case{id_money, 0, "Illegal OVT type: money (d)"},
                        Case{id_ldouble, 0, "Illegal OVT type: ldouble (c)"},
                        Case{id_null, 0, "Illegal OVT type: null (0)"}}) {
    try {
      storage_type_of(c.id, c.count);
      ADD_FAILURE() << c.text;
    } catch (const internal_error& e) {
      EXPECT_EQ(e.code(), 0x100001);
      EXPECT_STREQ(e.what(), c.text);
    }
  }
}

TEST(StorageTypes, MapsCodesBackToFieldTypes) {
  const SValueType fixed = type_of_storage(2, 0);
  EXPECT_EQ(fixed.desc()->scalar_id(), id_char);
  EXPECT_EQ(fixed.count(), 0);
  EXPECT_EQ(type_of_storage(2, 9).count(), 9);
  EXPECT_EQ(type_of_storage(18, 0).desc()->scalar_id(), id_date);
  for (int code = 0; code < 256; ++code) {
    const bool defined = code == 1 || code == 2 || code == 3 || (code >= 5 && code <= 14) ||
                         (code >= 17 && code <= 19);
    if (defined) {
      // Codes 1 and 2 both come back as id_char, and code 2 with width 0 has a count of 0, which
      // would map to 1. Passing a count of 1 for code 2 keeps the round trip exact.
      EXPECT_EQ(storage_type_of(type_of_storage(code, 0).desc()->scalar_id(), code == 2 ? 1 : 0),
                code);
      continue;
    }
    try {
      type_of_storage(code, 0);
      ADD_FAILURE() << code;
    } catch (const bad_header& e) {
      char text[64];
      std::snprintf(text, sizeof text, "Illegal microcube storage data type: %x", code);
      EXPECT_STREQ(e.what(), text);
    }
  }
  // A width is accepted with the char code 2 but refused with the int32 code 11, even though
  // storage_type_of takes int32 with a count of 1.
  EXPECT_THROW(type_of_storage(11, 1), bad_header);
}

// A cube of one dimension whose value table holds the given elements.
PTDirectSmartPtr<HyperCube> cube_of(int id, int count, const std::vector<std::string>& values) {
  PTDirectSmartPtr<HyperCube> cube = make_cube({{id, count, static_cast<int>(values.size())}},
                                               static_cast<unsigned>(values.size()), 0, 1);
  // A reference, so the writes below change the cube's own table in place; the sizes stay those
  // that make_cube allocated.
  DataArray& array = static_cast<ArrayDimData*>(cube->dim_data(0))->values;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (id == id_string_ptr) {
      char* text = reinterpret_cast<char*>(array.data() + array.area_size);
      // Texts are packed one after another behind the pointer table, so the new ones with their
      // NULs must fit the space of the random ones. For "" and "x" the offsets are 0 and 1, 3
      // bytes in total, which two distinct random texts always take at least.
      for (std::size_t j = 0; j < i; ++j) text += values[j].size() + 1;
      std::memcpy(text, values[i].c_str(), values[i].size() + 1);
      std::memcpy(array.data() + i * sizeof text, &text, sizeof text);
    } else {
      // Clears the random bytes first, so a short value is padded with NULs: "ab" in a width of 4
      // becomes "ab\0\0". A value may not be longer than the element.
      std::memset(array.data() + i * array.element_size, 0, array.element_size);
      std::memcpy(array.data() + i * array.element_size, values[i].data(), values[i].size());
    }
  }
  return cube;
}

TEST(StorageValues, FixedStringsTakeTheirTextAndANulUnlessTheyFillTheWidth) {
  PTDirectSmartPtr<HyperCube> cube = cube_of(id_char, 4, {"ab", "abc", "abcd"});
  const std::vector<unsigned char> bytes = serialize_values(*cube, 0, 2, 4, 3);
  // The length is explicit because the data holds NULs: 3 + 4 + 4 = 11 bytes, "abcd" having no
  // terminator. Rebuilt, the elements are 4 bytes each again, 12 in total.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("ab\0abc\0abcd", 11));
  const DataArray back = make_values_array(bytes, 2, 4, 3);
  EXPECT_EQ(back.element_size, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.data()), 12),
            std::string("ab\0\0abc\0abcd", 12));
}

TEST(StorageValues, StringPointersTakeTheirTextAndANul) {
  PTDirectSmartPtr<HyperCube> cube = cube_of(id_string_ptr, 0, {"", "x"});
  const std::vector<unsigned char> bytes = serialize_values(*cube, 0, 3, 0, 2);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("\0x\0", 3));
  const DataArray back = make_values_array(bytes, 3, 0, 2);
  EXPECT_EQ(back.area_size, 16u) << "the pointer table is rounded up to 16 bytes";
  EXPECT_EQ(back.byte_size, 16u + 3u);
  const char* texts[2];
  std::memcpy(texts, back.data(), sizeof texts);
  EXPECT_STREQ(texts[0], "");
  EXPECT_STREQ(texts[1], "x");
  // The pointers lead into the block of back itself, so they are valid only while that block
  // lives.
  EXPECT_EQ(texts[0], reinterpret_cast<const char*>(back.data()) + 16)
      << "the texts live in the same block";
}

}  // namespace
