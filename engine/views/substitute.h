// The temporary facts of a view sort.
//
// A Substitute is the algorithm of a calculated fact that reads another
// fact's value at a point of a sort permutation in the slice permutation,
// and at the point, where the view cell it stands for reads it: the first k
// coordinates of the point are the sort point's levels on one axis, the
// others the sorted member's on the other axis. It borrows the fact and the
// slice, which outlive the sort.
// A FactGuard removes a temporary fact from its registry when it goes out of
// scope.
#pragma once

#include "engine/facts/algorithm.h"

namespace KVOLAP {

class FactDescriptor;
class FactsRegistry;
class Slice;

class Substitute : public Algorithm {
 public:
  // `point_vertical`: the sort point lies on the slice's vertical axis.
  Substitute(FactDescriptor& fact, Slice& slice, int k, bool point_vertical)
      : fact_(fact), slice_(slice), k_(k), point_vertical_(point_vertical) {}

  double calculate(AlgorithmContext& context) override;

 private:
  FactDescriptor& fact_;
  Slice& slice_;
  int k_;
  bool point_vertical_;
};

class FactGuard {
 public:
  FactGuard(FactsRegistry& registry, int fact) : registry_(registry), fact_(fact) {}
  FactGuard(const FactGuard&) = delete;
  FactGuard& operator=(const FactGuard&) = delete;
  ~FactGuard();

 private:
  FactsRegistry& registry_;
  int fact_;
};

}  // namespace KVOLAP
