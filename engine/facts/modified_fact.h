// The facts derived from one source fact by a modifier code: the source's
// own value (RefFact, code 0), the rank among siblings (RankFact, code 1)
// and the statistics of codes 3 to 12 over the groups below a point
// (ModifiedFact). Counts (code 2) are CountFacts.
#pragma once

#include <cstdint>

#include "engine/facts/fact_descriptor.h"
#include "engine/facts/fact_modifier.h"
#include "support/pvarn/bitarray.h"

namespace KVOLAP {

class Dimension;

class ModifiedFact : public FactDescriptor {
 public:
  // Takes bits 0, 2 and 3 (cached, count level) of `flags`. Throws 0x10002
  // for an unknown code.
  ModifiedFact(int number, FactDescriptor& source, std::uint8_t code, std::uint32_t flags);

  // 1 when counting children, else the full depth.
  int detail_depth() const override;
  // {source, flags & 0x00D, code}
  PCacheLineKey cache_key() const override;
  // The statistic over the source's values at the groups the count level
  // reaches below the point; at or below them, over the point's own value.
  double compute(const DPoint& point) override;

  const fact_modifier_t& modifier() const { return *modifier_; }
  // Whether the source is a basic fact that sums along the dimension (-3 to 126).
  bool sums_along(int dimension) const {
    return sum_dims_.test(static_cast<std::size_t>(dimension + 3));
  }

 private:
  // Whether the source's value at a group of `level` is the sum of its
  // values `depth` levels below: it sums along every level in between.
  bool sums_down_to(const Dimension* level, int depth) const;

  const fact_modifier_t* modifier_;
  pvarn::bitarray sum_dims_;  // bit d + 3 for dimension number d
};

class RefFact : public FactDescriptor {
 public:
  RefFact(FactDescriptor& source, int number);
  // The source's value.
  double compute(const DPoint& point) override;
};

// Shares its source's cache line and keeps its ranks in that line's rank column.
class RankFact : public FactDescriptor {
 public:
  RankFact(FactsRegistry* registry, int number, int source, bool descending);
  // The source's own key object (a key of its own over an error placeholder).
  PCacheLineKey cache_key() const override;
  // The 1-based rank in the effective direction.
  double compute(const DPoint& point) override;
  // The 0-based rank of the point among its siblings by the source's values;
  // fills the rank column of the source's line for all siblings at once.
  int rank(const DPoint& point, bool descending);
};

}  // namespace KVOLAP
