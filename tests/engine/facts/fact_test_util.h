// Shared pieces of the fact model tests: a small cube with a registry over it,
// two algorithm classes, a fact-set client that records what it hears, and a
// value cursor over a vector.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/facts/algorithm.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/fact_values.h"
#include "engine/facts/facts_registry.h"
#include "engine/grouping/hyper_cube.h"
#include "support/olap_exception.h"

namespace KVOLAP::fact_test {

struct AlgorithmA : Algorithm {
  double calculate(AlgorithmContext&) override { return 1.0; }
};
struct AlgorithmB : Algorithm {
  double calculate(AlgorithmContext&) override { return 2.0; }
};

// A registry over a one-record cube of 3 dimensions and 4 fact columns.
inline PTDirectSmartPtr<FactsRegistry> make_registry() {
  return new FactsRegistry(new HyperCube(1, 3, 4));
}

struct Change {
  bool added;
  std::vector<int> facts;
  bool operator==(const Change&) const = default;
};

inline void PrintTo(const Change& c, std::ostream* os) {
  *os << (c.added ? "+{" : "-{");
  for (int f : c.facts) *os << f << ' ';
  *os << '}';
}

class RecordingClient : public FactSet::Client {
 public:
  void facts_changed(bool added, FactSet::iterator first, FactSet::iterator last) override {
    Change c{added, {}};
    for (; first != last; ++first) c.facts.push_back(*first);
    heard.push_back(std::move(c));
  }
  std::vector<Change> heard;
};

// A value cursor over a vector; reading outside it throws std::out_of_range.
struct VectorCursor : fact_values_t {
  explicit VectorCursor(std::vector<double> v) : values(std::move(v)) {
    current = [](fact_values_t& c) { return static_cast<VectorCursor&>(c).values.at(c.group); };
    value_at = [](fact_values_t& c, int offset) {
      return static_cast<VectorCursor&>(c).values.at(c.group + offset);
    };
  }
  std::vector<double> values;
};

// The code of the engine error that `f` throws, or 0.
template <class F>
int error_code(F&& f, std::string* message = nullptr) {
  try {
    f();
  } catch (const olap_exception& e) {
    if (message) *message = e.what();
    return e.code();
  }
  return 0;
}

}  // namespace KVOLAP::fact_test
