// A basic fact: a fact column of the cube, aggregated along every dimension
// with the aggregator chosen for that dimension (the default one unless the
// per-dimension list says otherwise). Levels that add no chain dimension
// (numbers -3 to -1) use the default too, the record level's tag -2
// included: a key group's records are folded as the fact aggregates.
#pragma once

#include <cstdint>

#include "engine/facts/aggregator.h"
#include "engine/facts/fact_descriptor.h"

namespace KVOLAP {

// One entry of a per-dimension aggregator list; a negative dimension ends the list.
struct dim_aggregator_t {
  int dimension;
  std::uint8_t aggregator;
};

class BasicFact : public FactDescriptor {
 public:
  static constexpr int kFirstDim = -3;
  static constexpr int kSlots = 130;  // dimension numbers -3 to 126

  // Throws 0x10001 for an unknown aggregator id and 0x40005 for a listed
  // dimension outside -3 to 126. `per_dimension` may be null.
  BasicFact(FactsRegistry* registry, int number, int column, std::uint8_t aggregator_id,
            const dim_aggregator_t* per_dimension, bool cached);

  simple_slice<const int> sources() const override;
  // Throws 0x40005 "The number of dimension '%d' is out of range" outside -3 to 126.
  std::uint8_t aggregator(int dimension) const override;
  PCacheLineKey cache_key() const override;
  // The aggregate, along the dimension of the level below, of the values at
  // the point's children.
  double compute(const DPoint& point) override;

  // The aggregator entry of the dimension. REQUIRES: -3 <= dimension < 127.
  const aggregator_type& aggregator_entry(int dimension) const {
    return *aggregators_[dimension - kFirstDim];
  }

 private:
  void set_dimension_aggregator(int dimension, std::uint8_t id);

  const aggregator_type* aggregators_[kSlots];
};

}  // namespace KVOLAP
