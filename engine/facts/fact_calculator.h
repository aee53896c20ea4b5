// KVOLAP::FactCalculator: the calculator of a formula fact.
//
// Its value references follow the dependency rules of a fact being
// computed: a fact that depends on it (itself included) is read only at an
// earlier member of a level, never at the member being computed, so a
// formula fact can build running totals but no cycle. Owned by its
// FormulaFact.
#pragma once

#include "engine/facts/cube_calculator.h"

namespace KVOLAP {

class FactCalculator : public CubeCalculator {
 public:
  explicit FactCalculator(CompiledFormula* formula) : CubeCalculator(formula) {}

  double value_reference(int fact) override;
};

}  // namespace KVOLAP
