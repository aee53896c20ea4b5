// A calculated fact: its algorithm computes its value from the facts of its
// source list. Negative entries of the list are placeholders for no fact:
// they take part in the cache key but the fact does not depend on them.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/facts/algorithm.h"
#include "engine/facts/fact_descriptor.h"

namespace KVOLAP {

class CalculatedFact : public FactDescriptor {
 public:
  // Only bit 0 (cached) of `flags` is taken.
  CalculatedFact(FactsRegistry* registry, int number, PAlgorithm algorithm,
                 const std::vector<int>& sources, std::uint32_t flags);

  // The entries of the source list that are 0 or more, in list order.
  simple_slice<const int> sources() const override;
  PCacheLineKey cache_key() const override;
  // The algorithm's result with the point as the only entry of the path.
  // Re-entered while computing, it runs in a context of its own.
  double compute(const DPoint& point) override;

  const std::vector<int>& source_list() const { return source_list_; }
  AlgorithmContext& context() { return context_; }

 private:
  std::vector<int> source_list_;
  std::vector<int> real_sources_;
  AlgorithmContext context_;
  bool computing_ = false;  // context_ is in use by a running computation
};

}  // namespace KVOLAP
