// Shared fixtures of the storage tests: cubes with value tables of every
// field kind, saving to and loading from memory, and a comparison of two
// cubes that covers codes, values, names, dimension order and facts.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/grouping/dim_data.h"
#include "engine/grouping/hyper_cube.h"
#include "storage/file/micro_cube.h"
#include "storage/file/micro_storage.h"
#include "storage/file/micro_writer.h"
#include "support/ovt/scalar_desc.h"
#include "support/ovt/type.h"
#include "support/pvarn/raw_basic_stream.h"

namespace storage_test {

using namespace KVOLAP;

// A dimension to generate: a type id, an array count and a cardinality.
struct dim_spec {
  int id;
  int count;
  int cardinality;
};

// Distinct values of a field kind as bytes of one element each (texts for string_ptr).
inline std::vector<std::string> distinct_values(const dim_spec& s, std::mt19937& rng) {
  std::set<std::string> seen;
  std::vector<std::string> out;
  const int width = s.id == ovt::id_char ? (s.count > 0 ? s.count : 1) : ovt::scalar_size(s.id);
  while (static_cast<int>(out.size()) < s.cardinality) {
    std::string v;
    if (s.id == ovt::id_string_ptr) {
      const int n = static_cast<int>(rng() % 12);
      for (int i = 0; i < n; ++i) v += static_cast<char>('a' + rng() % 26);
    } else if (s.id == ovt::id_char) {
      // Any length up to the whole width; the rest of the element is NUL.
      const int n = s.count > 0 ? static_cast<int>(rng() % (width + 1)) : 1;
      v.assign(static_cast<std::size_t>(width), '\0');
      for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<char>('A' + rng() % 40);
    } else {
      for (int i = 0; i < width; ++i) v += static_cast<char>(rng());
    }
    if (seen.insert(v).second) out.push_back(v);
  }
  return out;
}

// A cube of `records` records with one dimension for each `dim_spec` (value
// tables of its kind, codes at random, each code used when records allow) and
// `facts` fact columns of random doubles (some NaN and negative zero).
inline PTDirectSmartPtr<HyperCube> make_cube(const std::vector<dim_spec>& dims, unsigned records,
                                             unsigned facts, unsigned seed) {
  std::mt19937 rng(seed);
  PTDirectSmartPtr<HyperCube> cube(
      new HyperCube(records, static_cast<unsigned>(dims.size()), facts));
  ovt::SLayout layout;
  for (std::size_t d = 0; d < dims.size(); ++d)
    layout.items.emplace_back(dims[d].id, dims[d].count, 0u, "Dim" + std::to_string(d));
  cube->record_type = ovt::SType(std::string(), layout);
  cube->dim_data_cache.resize(dims.size());
  for (std::size_t d = 0; d < dims.size(); ++d) {
    const dim_spec& s = dims[d];
    const std::vector<std::string> values = distinct_values(s, rng);
    DataArray array;
    array.element_count = static_cast<std::uint32_t>(values.size());
    if (s.id == ovt::id_string_ptr) {
      std::size_t chars = 0;
      for (const auto& v : values) chars += v.size() + 1;
      array.element_size = sizeof(const char*);
      array.area_size =
          static_cast<std::uint32_t>((values.size() * sizeof(const char*) + 15) / 16 * 16);
      array.allocate(array.area_size + chars);
      char* text = reinterpret_cast<char*>(array.data() + array.area_size);
      for (std::size_t i = 0; i < values.size(); ++i) {
        std::memcpy(text, values[i].c_str(), values[i].size() + 1);
        std::memcpy(array.data() + i * sizeof(const char*), &text, sizeof text);
        text += values[i].size() + 1;
      }
    } else {
      const std::size_t w = values[0].size();
      array.element_size = static_cast<std::uint32_t>(w);
      array.area_size = static_cast<std::uint32_t>(w * values.size());
      array.allocate(array.area_size);
      for (std::size_t i = 0; i < values.size(); ++i)
        std::memcpy(array.data() + i * w, values[i].data(), w);
    }
    cube->dim_data_cache[d] =
        new ArrayDimData(cube.get(), static_cast<unsigned>(d), std::move(array));
    cube->cardinalities[d] = s.cardinality;
    int* codes = cube->codes(static_cast<unsigned>(d));
    for (unsigned r = 0; r < records; ++r)
      codes[r] = r < static_cast<unsigned>(s.cardinality) ? static_cast<int>(r)
                                                          : static_cast<int>(rng() % s.cardinality);
    std::shuffle(codes, codes + records, rng);
  }
  std::uniform_real_distribution<double> real(-1e6, 1e6);
  for (unsigned f = 0; f < facts; ++f) {
    cube->fact_names[f] = "Fact " + std::to_string(f);
    for (unsigned r = 0; r < records; ++r) {
      const unsigned pick = rng() % 20;
      cube->facts(f)[r] = pick == 0   ? std::nan("")
                          : pick == 1 ? -0.0
                          : pick < 10 ? static_cast<double>(rng() % 100)
                                      : real(rng);
    }
  }
  return cube;
}

// The storage bytes of a cube.
inline std::string save(HyperCube& cube, MicroAttrWriter* attrs = nullptr,
                        std::uint32_t mode = 0x10000000) {
  std::ostringstream bytes;
  pvarn::raw_basic_ostream<char> out(&bytes, false);
  MicroWriter(cube, mode).save(out, attrs);
  return bytes.str();
}

inline PTDirectSmartPtr<MicroStorage> read_storage(const std::string& bytes,
                                                   MicroAttrReader* reader = nullptr) {
  pvarn::raw_basic_istream<char> in(new std::istringstream(bytes), true);
  return PTDirectSmartPtr<MicroStorage>(new MicroStorage(in, reader));
}

inline PTDirectSmartPtr<HyperCube> load(const std::string& bytes,
                                        MicroAttrReader* reader = nullptr) {
  PTDirectSmartPtr<MicroStorage> storage = read_storage(bytes, reader);
  return PTDirectSmartPtr<HyperCube>(new MicroCube(*storage));
}

// The value of code c of dimension d as bytes (a text for string pointers).
inline std::string value_bytes(HyperCube& cube, unsigned d, unsigned c) {
  const ovt::SFieldRep& f = cube.record_type->field(static_cast<int>(d));
  const void* p = cube.dim_data(d)->value(c);
  if (f.type.desc()->scalar_id() == ovt::id_string_ptr) {
    const char* text;
    std::memcpy(&text, p, sizeof text);
    return text;
  }
  const int width =
      f.type.desc()->scalar_id() == ovt::id_char ? f.type.values() : f.type.desc()->size();
  return std::string(static_cast<const char*>(p), static_cast<std::size_t>(width));
}

inline void expect_same_cube(HyperCube& a, HyperCube& b) {
  ASSERT_EQ(a.rows(), b.rows());
  ASSERT_EQ(a.real_dim_count, b.dim_count());
  ASSERT_EQ(a.fact_count(), b.fact_count());
  for (unsigned d = 0; d < a.real_dim_count; ++d) {
    const ovt::SFieldRep& fa = a.record_type->field(static_cast<int>(d));
    const ovt::SFieldRep& fb = b.record_type->field(static_cast<int>(d));
    EXPECT_STREQ(fa.name, fb.name) << "dimension " << d;
    EXPECT_EQ(fa.type.desc()->scalar_id(), fb.type.desc()->scalar_id()) << fa.name;
    EXPECT_EQ(fa.type.values(), fb.type.values()) << fa.name;
    ASSERT_EQ(a.cardinalities[d], b.cardinalities[d]) << fa.name;
    EXPECT_EQ(std::vector<int>(a.codes(d), a.codes(d) + a.rows()),
              std::vector<int>(b.codes(d), b.codes(d) + b.rows()))
        << fa.name;
    for (int c = 0; c < a.cardinalities[d]; ++c)
      ASSERT_EQ(value_bytes(a, d, static_cast<unsigned>(c)),
                value_bytes(b, d, static_cast<unsigned>(c)))
          << fa.name << " code " << c;
  }
  for (unsigned f = 0; f < a.fact_count(); ++f) {
    EXPECT_EQ(a.fact_names[f], b.fact_names[f]);
    EXPECT_EQ(std::memcmp(a.facts(f), b.facts(f), a.rows() * sizeof(double)), 0) << a.fact_names[f];
  }
}

}  // namespace storage_test
