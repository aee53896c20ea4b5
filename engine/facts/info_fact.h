// Facts that carry no source values: counts of the groups or records below
// a point (CountFact) and the error placeholder that a removal leaves in a
// still-needed slot (DummyFact).
#pragma once

#include <cstdint>

#include "engine/facts/fact_descriptor.h"

namespace KVOLAP {

class InfoFact : public FactDescriptor {
 public:
  simple_slice<const int> sources() const override;
  // {-1, flags & count level, kind}
  PCacheLineKey cache_key() const override;

 protected:
  using FactDescriptor::FactDescriptor;
};

class CountFact : public InfoFact {
 public:
  // `level` is one of the count_level values.
  CountFact(FactsRegistry* registry, int number, std::uint32_t level);
  // 1 for children, else the full depth.
  int detail_depth() const override;
  // The number of groups at the count level below the point (1 at or below it).
  double compute(const DPoint& point) override;
};

// Stands for a retired fact: keeps its number, its users and its used-by set,
// has no cache line and always carries the error flag.
class DummyFact : public InfoFact {
 public:
  explicit DummyFact(FactDescriptor& retired);
  // 0; value() never gets here, the error flag answers first.
  double compute(const DPoint& point) override;
};

}  // namespace KVOLAP
