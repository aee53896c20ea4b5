#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "storage/file/storage_error.h"
#include "storage_test_util.h"

namespace {

using namespace storage_test;

// Reads whatever the metadata stream delivers, whatever it claims.
struct DrainingReader : MicroAttrReader {
  void read(pvarn::raw_istream& in, std::uint32_t) override {
    char buffer[256];
    do in.read(buffer, sizeof buffer);
    while (in.last_count() == sizeof buffer);
  }
};

struct Metadata : MicroAttrWriter {
  void write(pvarn::raw_ostream& out) override { out.write("metadata of the cube", 20); }
};

// Valid storages of several shapes: every value kind, several braids,
// compressed and plain metadata.
std::vector<std::string> seeds() {
  using namespace ovt;
  Metadata meta;
  std::vector<std::string> out;
  out.push_back(save(
      *make_cube({{id_int32, 0, 3}, {id_string_ptr, 0, 4}, {id_char, 3, 3}}, 12, 2, 1), &meta));
  out.push_back(save(*make_cube({{id_double, 0, 2}, {id_char, 0, 2}}, 5, 0, 2), &meta, 0));
  out.push_back(save(
      *make_cube({{id_int32, 0, 2000}, {id_int32, 0, 2000}, {id_int16, 0, 1100}}, 2000, 1, 3)));
  return out;
}

// One random change: a bit, a byte, a 32-bit word set to an extreme value, a
// cut, or bytes inserted or removed.
void mutate(std::string& s, std::mt19937& rng) {
  if (s.empty()) return;
  const std::size_t at = rng() % s.size();
  switch (rng() % 6) {
    case 0:
      s[at] = static_cast<char>(s[at] ^ (1 << (rng() % 8)));
      break;
    case 1:
      s[at] = static_cast<char>(rng());
      break;
    case 2: {
      const std::uint32_t extremes[] = {0,
                                        1,
                                        2,
                                        0x7FFFFFFF,
                                        0x80000000,
                                        0xFFFFFFFF,
                                        0xFFFFFFF0,
                                        static_cast<std::uint32_t>(s.size()),
                                        static_cast<std::uint32_t>(rng())};
      const std::uint32_t v = extremes[rng() % 9];
      for (std::size_t i = 0; i < 4 && at + i < s.size(); ++i)
        s[at + i] = static_cast<char>(v >> (8 * i));
      break;
    }
    case 3:
      s.resize(at);
      break;
    case 4:
      s.insert(at, std::string(1 + rng() % 8, static_cast<char>(rng())));
      break;
    default:
      s.erase(at, 1 + rng() % 8);
      break;
  }
}

// Loading a damaged storage either succeeds or raises a storage error; it
// never reads or writes outside a buffer (the suite runs under the sanitizers).
TEST(StorageFuzz, DamagedStoragesRaiseStorageErrors) {
  const std::vector<std::string> valid = seeds();
  std::mt19937 rng(20261214);
  DrainingReader reader;
  int refused = 0;
  const int rounds = 1500;
  for (int round = 0; round < rounds; ++round) {
    std::string bytes = valid[static_cast<std::size_t>(round) % valid.size()];
    // The large seed mostly in its headers, where the checks are.
    const int changes = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < changes; ++i) {
      if (bytes.size() > 4096 && rng() % 4 != 0) {
        std::string head = bytes.substr(0, 600);
        mutate(head, rng);
        bytes.replace(0, 600, head);
      } else {
        mutate(bytes, rng);
      }
    }
    try {
      PTDirectSmartPtr<HyperCube> cube = load(bytes, &reader);
      for (unsigned d = 0; d < cube->dim_count(); ++d)
        for (unsigned r = 0; r < cube->rows(); ++r)
          ASSERT_LT(static_cast<unsigned>(cube->codes(d)[r]),
                    static_cast<unsigned>(cube->cardinalities[d]));
    } catch (const storage_error&) {
      ++refused;
    } catch (const std::exception& e) {
      FAIL() << "round " << round << ": " << typeid(e).name() << ": " << e.what();
    }
  }
  EXPECT_GT(refused, rounds / 2);
}

}  // namespace
