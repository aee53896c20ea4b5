// Shared fixtures of the engine tests: record types from short field lists,
// an in-memory source data set filled from field texts, and readers of cube
// values as text.
#pragma once

#include <climits>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/grouping/hyper_cube.h"
#include "support/olap_exception.h"
#include "support/ovt/type.h"
#include "support/qxvds/qxv_data_set.h"

namespace engine_test {

// The engine code f throws, or 0 when it throws nothing.
template <class F>
int code_of(F&& f) {
  try {
    f();
  } catch (const KVOLAP::olap_exception& e) {
    return e.code();
  }
  return 0;
}

struct field_spec {
  int id;
  int count;
  const char* name;
};

// A name list as the engine takes it: the names, then an empty one.
inline std::vector<std::string> names(std::initializer_list<const char*> list) {
  std::vector<std::string> v(list.begin(), list.end());
  v.emplace_back();
  return v;
}

inline ovt::SType make_type(std::initializer_list<field_spec> fields, unsigned flags = 0) {
  ovt::SLayout layout;
  layout.flags = flags;
  for (const field_spec& f : fields) layout.items.emplace_back(f.id, f.count, 0u, f.name);
  return ovt::SType(std::string(), layout);
}

// Records held in memory, read by navigation; records are added from one
// text per field or inserted by the engine.
class MemoryDataSet : public QXVDataSet {
 public:
  explicit MemoryDataSet(const ovt::SType& type) : QXVDataSet(type) {}

  void add(std::initializer_list<const char*> texts) {
    const ovt::STypeRep& type = current().type();
    std::vector<unsigned char> record(static_cast<std::size_t>(type.size()));
    int i = 0;
    for (const char* text : texts) {
      const ovt::SFieldRep& f = type.field(i++);
      f.desc().from_string(record.data() + f.offset, f.type.values(), text, INT_MAX);
    }
    records.push_back(std::move(record));
  }

  int navigate(int n) override {
    position_ += n;
    return position_ >= 1 && position_ <= static_cast<int>(records.size()) ? 0 : 1;
  }
  int bound(int which) override {
    position_ = which == 0 ? 0 : which == 1 ? 1 : static_cast<int>(records.size());
    ++bounds;
    return 0;
  }
  void* record() override { return records[static_cast<std::size_t>(position_ - 1)].data(); }
  int insert(const ovt::CStructPtr& r) override {
    const auto* bytes = static_cast<const unsigned char*>(r.data());
    records.emplace_back(bytes, bytes + current().type().size());
    return 0;
  }
  int count() override { return static_cast<int>(records.size()); }

  // The text of field i of record k.
  std::string text(std::size_t k, int i) const {
    const ovt::SFieldRep& f = current().type().field(i);
    return f.desc().to_string(records[k].data() + f.offset, f.type.values());
  }

  std::vector<std::vector<unsigned char>> records;
  int bounds = 0;

 private:
  int position_ = 0;
};

// Record r's value of dimension d as text.
inline std::string value_text(KVOLAP::HyperCube& cube, unsigned d, unsigned r) {
  const ovt::SFieldRep& f = cube.record_type->field(static_cast<int>(d));
  return f.desc().to_string(cube.value_address(d, r), f.type.values());
}

// Every record of the cube as "dim values | fact values", in record order.
inline std::vector<std::string> cube_rows(KVOLAP::HyperCube& cube) {
  std::vector<std::string> rows;
  for (unsigned r = 0; r < cube.rows(); ++r) {
    std::string row;
    for (unsigned d = 0; d < cube.real_dim_count; ++d) row += value_text(cube, d, r) + ";";
    row += "|";
    for (unsigned f = 0; f < cube.fact_count(); ++f) row += std::to_string(cube.facts(f)[r]) + ";";
    rows.push_back(row);
  }
  return rows;
}

}  // namespace engine_test
