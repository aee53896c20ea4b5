/*
 * Checks how a data set column becomes a dimension: an array of sorted distinct values and, for
 * each record, the index of its value in that array. Records go through a MemoryDataSet into a
 * Dataset, whose generate_dimension writes the codes into the caller's buffer and returns the
 * values. The cases cover small integers, pooled and inline texts, types with their own
 * comparison, larger random columns, missing texts and NaNs. In each of them equal values must
 * share a code and codes must follow the sort order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/data/dataset.h"
#include "../engine_test_util.h"

namespace {

using namespace KVOLAP;
using namespace ovt;
using engine_test::make_type;
using engine_test::MemoryDataSet;

// One-field data set over the texts, and its dimension.
struct Generated {
  // One code for each record, usable as an index into values.
  std::vector<int> codes;
  // The distinct values in ascending order.
  DataArray values;
};

Generated generate(int id, int count, const std::vector<std::string>& texts) {
  const SType source = make_type({{id, count, "v"}});
  MemoryDataSet src(source);
  for (const std::string& t : texts) src.add({t.c_str()});
  PTDirectSmartPtr<Dataset> ds(new Dataset(source, nullptr, nullptr, nullptr));
  load_records(*ds, src, -1);
  Generated g;
  // The codes are written through a pointer and a length, so the buffer must have its full size
  // before the call.
  g.codes.resize(texts.size());
  g.values = ds->generate_dimension(0, {g.codes.data(), g.codes.size()}, true);
  return g;  // the data set dies here: the values must not depend on it
}

template <class T>
std::vector<T> as(const DataArray& a) {
  std::vector<T> v(a.element_count);
  // Copying the bytes avoids reading them through a pointer of another type; an empty array is
  // skipped because its pointers may be null.
  if (!v.empty()) std::memcpy(v.data(), a.data(), v.size() * sizeof(T));
  return v;
}

std::vector<std::string> texts_of(const DataArray& a) {
  std::vector<std::string> v;
  for (std::uint32_t i = 0; i < a.element_count; ++i) {
    const char* p;
    // Each element is itself a pointer, copied out of the block before its text is read.
    std::memcpy(&p, a.data() + i * a.element_size, sizeof p);
    v.emplace_back(p);
  }
  return v;
}

TEST(DimensionGenerator, SmallIntegersByBitSet) {
  Generated g = generate(id_int16, 0, {"5", "-3", "5", "7"});
  EXPECT_EQ(as<std::int16_t>(g.values), (std::vector<std::int16_t>{-3, 5, 7}));
  // The sorted values -3, 5, 7 have ranks 0, 1, 2, so the records 5, -3, 5, 7 become 1, 0, 1, 2.
  EXPECT_EQ(g.codes, (std::vector<int>{1, 0, 1, 2}));
  EXPECT_EQ(g.values.element_size, 2u);
  // Three values of 2 bytes take exactly 6; number areas are not rounded up as the pointer areas
  // of pooled texts are.
  EXPECT_EQ(g.values.area_size, 6u);

  g = generate(id_byte, 0, {"0", "0", "0"});
  EXPECT_EQ(as<std::uint8_t>(g.values), std::vector<std::uint8_t>{0});
  EXPECT_EQ(g.codes, (std::vector<int>{0, 0, 0}));
}

TEST(DimensionGenerator, FullRangesGiveCodesThatAreNeverNegative) {
  std::vector<std::string> all8;
  for (int v = 127; v >= -128; --v) all8.push_back(std::to_string(v));
  Generated g = generate(id_int8, 0, all8);
  ASSERT_EQ(g.values.element_count, 256u);
  EXPECT_EQ(as<std::int8_t>(g.values).front(), -128);
  EXPECT_EQ(as<std::int8_t>(g.values).back(), 127);
  // Record i holds 127 - i, which lies 255 - i places above -128.
  for (std::size_t i = 0; i < 256; ++i) EXPECT_EQ(g.codes[i], 255 - static_cast<int>(i));

  std::vector<std::string> wide;
  // Steps of two give the 32768 even values up to 32766. The added 32767 makes 32769, so the
  // highest code is 32768, which a signed 16-bit code could not hold.
  for (int v = -32768; v <= 32767; v += 2) wide.push_back(std::to_string(v));
  wide.push_back("32767");  // also the null sentinel 0x7FFF: an ordinary, largest value
  g = generate(id_int16, 0, wide);
  ASSERT_EQ(g.values.element_count, 32769u);
  EXPECT_EQ(g.codes[0], 0);
  EXPECT_EQ(g.codes[32767], 32767);
  EXPECT_EQ(g.codes.back(), 32768);
}

TEST(DimensionGenerator, PooledTextsMakeASelfContainedArray) {
  Generated g = generate(id_char, 8, {"b", "a", "ab", "b", "", "B"});
  // Texts sort by byte value, which puts the capital B before a, and a before the longer ab.
  EXPECT_EQ(texts_of(g.values), (std::vector<std::string>{"", "B", "a", "ab", "b"}));
  EXPECT_EQ(g.codes, (std::vector<int>{4, 2, 3, 4, 0, 1}));
  EXPECT_EQ(g.values.element_size, sizeof(const char*));
  const unsigned char* first = g.values.data();
  for (std::uint32_t i = 0; i < g.values.element_count; ++i) {
    const unsigned char* p;
    std::memcpy(&p, first + i * sizeof p, sizeof p);
    EXPECT_GE(p, first + g.values.area_size) << "texts lie behind the value area, inside the block";
    EXPECT_LT(p, first + g.values.byte_size);
  }
  // With 8-byte pointers, three texts need 24 bytes and get 32, and five need 40 and get 48.
  for (const auto& [n, area] : {std::pair{1u, 16u}, {2u, 16u}, {3u, 32u}, {5u, 48u}}) {
    std::vector<std::string> texts;
    for (unsigned i = 0; i < n; ++i) texts.push_back("text" + std::to_string(i));
    EXPECT_EQ(generate(id_char, 8, texts).values.area_size, area)
        << n << " texts: pointers rounded up to 16 bytes";
  }
}

TEST(DimensionGenerator, MissingSourceTextsAreEmptyTexts) {
  const SType source = make_type({{id_string_ptr, 0, "s"}});
  MemoryDataSet src(source);
  for (const char* text :
       {static_cast<const char*>(nullptr), "b", static_cast<const char*>(nullptr), ""}) {
    // The record consists of the pointer alone, so it can hold a real null; the literals outlive
    // the data set.
    src.records.emplace_back(sizeof text);
    std::memcpy(src.records.back().data(), &text, sizeof text);
  }
  PTDirectSmartPtr<Dataset> ds(new Dataset(source, nullptr, nullptr, nullptr));
  load_records(*ds, src, -1);
  std::vector<int> codes(4);
  const DataArray values = ds->generate_dimension(0, {codes.data(), 4}, true);
  EXPECT_EQ(texts_of(values), (std::vector<std::string>{"", "b"}));
  // Null and empty texts merge into code 0, and b follows with 1.
  EXPECT_EQ(codes, (std::vector<int>{0, 1, 0, 0}));
}

TEST(DimensionGenerator, OtherTypesSortThroughTheirComparator) {
  Generated g = generate(id_double, 0, {"1.5", "-2", "1.5"});
  EXPECT_EQ(as<double>(g.values), (std::vector<double>{-2.0, 1.5}));
  EXPECT_EQ(g.codes, (std::vector<int>{1, 0, 1}));

  g = generate(id_char, 4, {"abc", "abd", "abc"});
  ASSERT_EQ(g.values.element_count, 2u);
  EXPECT_STREQ(reinterpret_cast<const char*>(g.values.data()), "abc");
  // A text field of 4 bytes is stored in place, whereas the field of 8 above yields pointers.
  EXPECT_EQ(g.values.element_size, 4u);
  EXPECT_EQ(g.codes, (std::vector<int>{0, 1, 0}));

  g = generate(id_timestamp, 0, {"2004-05-06", "1999-01-01", "2004-05-06"});
  EXPECT_EQ(g.codes, (std::vector<int>{1, 0, 1}));
}

TEST(DimensionGenerator, HashedCodesAreRanksOnRandomColumns) {
  std::mt19937 rng(7);
  for (int distinct : {1, 40, 5000}) {
    std::vector<std::string> texts;
    std::vector<int> numbers;
    for (int i = 0; i < 20000; ++i) {
      // The factor spreads the values far apart and the offset makes many negative; the largest,
      // 4999 * 7919 - 1000000 = 38587081, still fits an int.
      numbers.push_back(static_cast<int>(rng() % static_cast<unsigned>(distinct)) * 7919 - 1000000);
      texts.push_back(std::to_string(numbers.back()));
    }
    std::map<int, int> rank;
    // The map first collects the distinct numbers; its ascending iteration then assigns the
    // expected ranks.
    for (int v : numbers) rank[v] = 0;
    int r = 0;
    for (auto& entry : rank) entry.second = r++;
    const Generated g = generate(id_int32, 0, texts);
    // Compared with the values that were drawn, since a random column may miss some of the
    // possible ones.
    ASSERT_EQ(g.values.element_count, rank.size());
    const std::vector<std::int32_t> values = as<std::int32_t>(g.values);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      ASSERT_EQ(g.codes[i], rank[numbers[i]]) << i;
      // The code must also lead back to the record's own value.
      ASSERT_EQ(values[static_cast<std::size_t>(g.codes[i])], numbers[i]);
    }
  }
}

TEST(DimensionGenerator, NaNsShareOneCodeAfterAllNumbers) {
  const SType source = make_type({{id_double, 0, "v"}});
  MemoryDataSet src(source);
  for (double v : {std::numeric_limits<double>::quiet_NaN(), 1.0, -0.0, 0.0,
                   -std::numeric_limits<double>::quiet_NaN()}) {
    src.records.emplace_back(8);
    std::memcpy(src.records.back().data(), &v, 8);
  }
  PTDirectSmartPtr<Dataset> ds(new Dataset(source, nullptr, nullptr, nullptr));
  load_records(*ds, src, -1);
  std::vector<int> codes(5);
  const DataArray values = ds->generate_dimension(0, {codes.data(), 5}, false);
  // Both zeros compare equal and share code 0, and 1.0 gets 1. A NaN is unequal even to itself, so
  // plain comparison would not merge the two; here they share code 2 whatever their sign.
  EXPECT_EQ(codes, (std::vector<int>{2, 1, 0, 0, 2}));
  EXPECT_TRUE(std::isnan(as<double>(values)[2]));
}

}  // namespace
