// The in-memory data set that the cube benchmarks build from: three
// dimensions (a text of about 250 values, an int32 of 250 and an int16 of 12)
// and two double facts, from a fixed pseudo-random sequence.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/dataset.h"
#include "support/ovt/type.h"

namespace KVOLAP::bench {

// Field order matters here: filled_dataset writes the fields by index, 0 to 4, in the order they
// are added. The text field's 16 bytes match its product buffer.
inline ovt::SType source_type() {
  ovt::SLayout layout;
  layout.items.emplace_back(ovt::id_char, 16, 0u, "Product");
  layout.items.emplace_back(ovt::id_int32, 0, 0u, "Customer");
  layout.items.emplace_back(ovt::id_int16, 0, 0u, "Month");
  layout.items.emplace_back(ovt::id_double, 0, 0u, "Quantity");
  layout.items.emplace_back(ovt::id_double, 0, 0u, "Amount");
  return ovt::SType(std::string(), layout);
}

inline const std::string kFacts[] = {"Quantity", "Amount", ""};

inline PTDirectSmartPtr<Dataset> filled_dataset(unsigned records) {
  const ovt::SType type = source_type();
  PTDirectSmartPtr<Dataset> ds(new Dataset(type, kFacts, nullptr, nullptr));
  // One buffer serves all records, and put overwrites all five fields each time. Offsets come from
  // the type, so padding between fields needs no care here.
  std::vector<unsigned char> record(static_cast<std::size_t>(type->size()));
  auto put = [&](int field, const void* value, std::size_t size) {
    std::memcpy(record.data() + type->field(field).offset, value, size);
  };
  // The fixed seed and unsigned wrap-around modulo 2^32 give the same records on each run.
  std::uint32_t x = 12345;
  for (unsigned i = 0; i < records; ++i) {
    x = x * 1664525u + 1013904223u;
    // "product-249" needs 11 characters and a terminator, so it fits. The zero fill keeps the
    // bytes after it equal for equal texts.
    char product[16] = {};
    std::snprintf(product, sizeof product, "product-%03u", (x >> 8) % 250);
    // Spreads the 250 keys with gaps of 37: 0 gives 1000 and 249 gives 10213.
    const std::int32_t customer = static_cast<std::int32_t>((x >> 16) % 250) * 37 + 1000;
    const std::int16_t month = static_cast<std::int16_t>(1 + (x >> 4) % 12);
    const double quantity = (x >> 20) % 100, amount = quantity * 1.25;
    put(0, product, sizeof product);
    put(1, &customer, sizeof customer);
    put(2, &month, sizeof month);
    put(3, &quantity, sizeof quantity);
    put(4, &amount, sizeof amount);
    ds->insert(ovt::CStructPtr(type, record.data()));
  }
  return ds;
}

}  // namespace KVOLAP::bench
