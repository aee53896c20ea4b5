// KVOLAP::CubeCalculator: runs a compiled formula at a data point of a
// permutation.
//
// A scope is a dimension number (-1 the root) and selects the group of the
// current point's path at that dimension's level; a value reference is a
// fact number whose value the derived calculators resolve there. The
// calculator borrows the AlgorithmContext of each run; its owner (a formula
// fact or a formula calculator) keeps the context alive and positions it.
// Errors of scopes and subscripts end the run with an error value; argument
// and fact-set errors are thrown.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/facts/algorithm.h"
#include "engine/formula/calculator.h"

namespace KVOLAP {

class FactsRegistry;

// The position of the value in the vector, or -1.
int index_of(const std::vector<int>& values, int value);

// Checks a formula's argument list against the registry: the count
// (0x4000C "The number of formula parameters is out of range"), each scope
// argument ~d a dimension of the cube (0x40005) and each other argument an
// existing fact (0x40004), from the last argument to the first.
void check_formula_arguments(const FactsRegistry& registry, const CompiledFormula& formula,
                             const std::vector<int>& arguments);

class CubeCalculator : public Calculator {
 public:
  explicit CubeCalculator(CompiledFormula* formula);

  // One run at the context's point with the context's arguments (fact
  // numbers as value references, ~d as scope d).
  double evaluate(AlgorithmContext& context);

  // The chain dimension `offset` places from `dim` (-1: from the root) in
  // the current point's permutation, -1 for the root. A dimension outside
  // the chain raises 2000000004, a place beyond the chain or above the root
  // 2000000002; the answer is then -1 and the run has ended.
  int relative_dim(int dim, std::int64_t offset);

  // A pending subscript moves the scope along the chain.
  int scope_argument(int scope) override;

  AlgorithmContext& context() const { return *context_; }
  // The scope of the current point: its level's chain dimension, -1 at the
  // root, -2 at the key and record levels below the chain.
  int current_scope() const;
  // The path entry of the scope (-1 the root), or null after raising
  // 2000000004 for a dimension outside the chain.
  Group* path_entry(int scope);

 protected:
  // The group a value reference reads at: the current point for the
  // current scope, else the path entry of the scope; null after an error.
  Group* scope_point();
  // The pending subscript, when one is set.
  bool subscript(int& position);
  // Ends the run with the code and answers 0; outside a run (an argument
  // resolved before it starts) answers the code's error value instead.
  double fail(int code);
  // The value of fact n at group `group` of the entry's level, after
  // checking that the entry's fact set has the fact (0x40004).
  static double fact_value(int n, const Group& entry, int group);

 private:
  AlgorithmContext* context_ = nullptr;
};

}  // namespace KVOLAP
