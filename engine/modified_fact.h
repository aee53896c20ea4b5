// The facts derived from one source fact by a modifier code: the source's
// own value (RefFact, code 0), the rank among siblings (RankFact, code 1)
// and the statistics of codes 3 to 12 over the groups below a point
// (ModifiedFact). Counts (code 2) are CountFacts.
#pragma once

#include <cstdint>

#include "engine/fact_descriptor.h"
#include "engine/fact_modifier.h"
#include "support/pvarn/bitarray.h"

namespace KVOLAP {

class ModifiedFact : public FactDescriptor {
 public:
  // Takes bits 0, 2 and 3 (cached, count level) of `flags`. Throws 0x10002
  // for an unknown code.
  ModifiedFact(int number, FactDescriptor& source, std::uint8_t code, std::uint32_t flags);

  // 1 when counting children, else the full depth.
  int detail_depth() const override;
  // {source, flags & 0x00D, code}
  PCacheLineKey cache_key() const override;

  const fact_modifier_t& modifier() const { return *modifier_; }
  // Whether the source is a basic fact that sums along the dimension (-3 to 126).
  bool sums_along(int dimension) const {
    return sum_dims_.test(static_cast<std::size_t>(dimension + 3));
  }

 private:
  const fact_modifier_t* modifier_;
  pvarn::bitarray sum_dims_;  // bit d + 3 for dimension number d
};

class RefFact : public FactDescriptor {
 public:
  RefFact(FactDescriptor& source, int number);
};

// Shares its source's cache line and keeps its ranks in that line's rank column.
class RankFact : public FactDescriptor {
 public:
  RankFact(FactsRegistry* registry, int number, int source, bool descending);
  // The source's own key object (a key of its own over an error placeholder).
  PCacheLineKey cache_key() const override;
};

}  // namespace KVOLAP
