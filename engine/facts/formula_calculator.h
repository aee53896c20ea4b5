// KVOLAP::FormulaCalculator: evaluates a calculated formula of the component
// layer at any data point.
//
// Owns a copy of the formula's argument list and its own AlgorithmContext;
// keeps the compiled formula alive. Value references read any fact of the
// point's fact set at the scope's group, or at the member a subscript names.
// Not re-entrant: one evaluation at a time.
#pragma once

#include <vector>

#include "engine/facts/cube_calculator.h"

namespace KVOLAP {

class DPoint;

class FormulaCalculator : public CubeCalculator {
 public:
  FormulaCalculator(CompiledFormula* formula, const std::vector<int>& arguments);

  // The formula's value at the point, where $self is `fact` (-1: none). A
  // point that is no group gives the not-computed value without a run.
  // Throws 0x40004 for a fact the point's registry does not have and the
  // argument check's errors.
  double evaluate(const DPoint& point, int fact);

  double value_reference(int fact) override;

 private:
  std::vector<int> arguments_;
  AlgorithmContext context_;
};

}  // namespace KVOLAP
