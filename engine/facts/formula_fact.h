// KVOLAP::FormulaFact: the algorithm of a fact whose values a compiled
// formula computes from other facts of its registry.
//
// It owns the fact's calculator. When the formula reads one of the fact's
// own values (an earlier member, directly or through a fact built on it)
// while its calculator is running, the members of the level up to the one
// asked for are computed in order by a second calculator, so each later
// member finds the earlier ones in the cache. The registry's calculated fact
// owns the algorithm and the AlgorithmContext it is given.
#pragma once

#include <memory>
#include <vector>

#include "engine/facts/algorithm.h"
#include "engine/facts/fact_calculator.h"

namespace KVOLAP {

class FactDescriptor;
class FactsRegistry;

class FormulaFact : public Algorithm {
 public:
  explicit FormulaFact(CompiledFormula* formula);

  // Identifies this fact's own calculator, so facts never share a cache line
  // by chance; equal for another formula fact over the same compiled formula.
  int hash() const override;
  bool equals(const Algorithm& other) const override;
  double calculate(AlgorithmContext& context) override;

 private:
  // The value at the context's point while the calculator is running.
  double calculate_in_order(AlgorithmContext& context);

  std::unique_ptr<FactCalculator> calculator_;
  bool busy_ = false;
};

// Registers a cached formula fact over the formula with the argument list (a
// fact number per value parameter, ~d for a scope parameter on dimension d)
// and answers its descriptor. Throws the argument check's errors
// (check_formula_arguments) and the registry's.
FactDescriptor* add_formula_fact(FactsRegistry& registry, CompiledFormula* formula,
                                 const std::vector<int>& arguments);

}  // namespace KVOLAP
