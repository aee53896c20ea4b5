/*
 * Runs a compiled formula at a point and answers its questions about scopes and facts. The
 * evaluate method borrows the context and binds the arguments before starting the engine;
 * references then pass through scope_point and path_entry to find a group, and fact_value reads
 * there. The scope and subscript of a reference travel in engine registers 0 and 1, which are
 * consulted only while the engine is running.
 */
#include "engine/facts/cube_calculator.h"

#include <algorithm>
#include <stdexcept>

#include "engine/views/dpoint.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/facts_registry.h"
#include "engine/formula/calc_error_value.h"
#include "engine/views/permutation.h"
#include "support/olap_exception.h"

namespace KVOLAP {

int index_of(const std::vector<int>& values, int value) {
  const auto it = std::find(values.begin(), values.end(), value);
  return it == values.end() ? -1 : static_cast<int>(it - values.begin());
}

void check_formula_arguments(const FactsRegistry& registry, const CompiledFormula& formula,
                             const std::vector<int>& arguments) {
  const std::size_t n = arguments.size();
  if (n < formula.mandatory() || n > formula.maximum())
    throw olap_error<std::out_of_range>(0x4000C,
                                        "The number of formula parameters is out of range");
  for (std::size_t k = n; k-- > 0;) {
    const int a = arguments[k];
    if (formula.argument_type(static_cast<unsigned>(k)) == 'S') {
      // Complementing maps ~d back to d; an entry of 0 or more is no scope, and is reported
      // complemented, 3 as -4.
      if (a >= 0 || static_cast<unsigned>(~a) >= registry.cube()->dim_count())
        throw_bad_dim_number(~a);
    } else if (a < 0 || !registry.exists(static_cast<unsigned>(a))) {
      throw_no_such_fact(a);
    }
  }
}

CubeCalculator::CubeCalculator(CompiledFormula* formula) : Calculator(formula) {}

double CubeCalculator::evaluate(AlgorithmContext& context) {
  // Must precede the argument loop: an argument may be resolved as it is set, and that reads the
  // context.
  context_ = &context;
  const int count = static_cast<int>(context.arguments_last - context.arguments_first);
  for (int k = count - 1; k >= 0; --k) {
    const int a = context.arguments_first[k];
    if (a < 0)
      set_argument(static_cast<unsigned>(k), ~a, 'S');
    else
      set_argument(static_cast<unsigned>(k), a, 'V');
  }
  return engine().execute(formula(), current_scope());
}

int CubeCalculator::current_scope() const {
  const Group& point = *context_->point;
  if (point.level < 0) return -1;
  const std::vector<int>& chain = point.permutation->dimensions();
  // With a chain of three dimensions, levels 0 to 2 give their dimension and levels 3 and 4 give
  // -2.
  return static_cast<std::size_t>(point.level) < chain.size()
             ? chain[static_cast<std::size_t>(point.level)]
             : -2;
}

int CubeCalculator::relative_dim(int dim, std::int64_t offset) {
  const std::vector<int>& chain = context_->point->permutation->dimensions();
  // Positions count from 0 below the root, so offset 1 from the root is position 0.
  std::int64_t p = offset - 1;
  if (dim != -1) {
    p = index_of(chain, dim);
    if (p < 0) {
      fail(kCalcBadScope);
      return -1;
    }
    p += offset;
  }
  // Tested after the lookup, so a dimension outside the chain fails even with offset 0.
  if (offset == 0) return dim;
  if (p >= 0 && static_cast<std::uint64_t>(p) < chain.size())
    return chain[static_cast<std::size_t>(p)];
  // Position -1 is the root, a valid answer: from position 1, offset -2 gives it without an error,
  // while -3 fails.
  if (p != -1) fail(kCalcBadRelativeDim);
  return -1;
}

int CubeCalculator::scope_argument(int scope) {
  int offset = 0;
  return subscript(offset) ? relative_dim(scope, offset) : scope;
}

Group* CubeCalculator::path_entry(int scope) {
  const Permutation& permutation = *context_->point->permutation;
  int position = -1;
  if (scope != -1) {
    position = index_of(permutation.dimensions(), scope);
    if (position < 0) {
      fail(kCalcBadScope);
      return nullptr;
    }
  }
  // Entry 0 is the root, hence the shift by one; the path is extended just when the entry lies
  // outside the filled range.
  Group* entry = &context_->path[position + 1];
  if (entry < context_->path_first || entry > context_->path_last) context_->extend_path(entry);
  // A group without records below it leaves its first child past the level.
  if (entry->group >= permutation.levels()[static_cast<std::size_t>(position + 1)].group_count()) {
    // Without this check a value would be read at a group that does not exist.
    fail(kCalcBadSubscript);
    return nullptr;
  }
  return entry;
}

Group* CubeCalculator::scope_point() {
  const int scope = engine().running() ? engine().reg(0).i : current_scope();
  // The shortcut is needed for scope -2 as well: it is no chain dimension, so path_entry would
  // reject it.
  return scope == current_scope() ? context_->point : path_entry(scope);
}

bool CubeCalculator::subscript(int& position) {
  if (!engine().running() || !engine().reg_set(1)) return false;
  position = engine().reg(1).i;
  return true;
}

double CubeCalculator::fail(int code) {
  // Before the run there is nothing to end, so the error travels as the argument's value.
  if (!engine().running()) return calc_error_value(code);
  engine().raise(code);
  return 0;
}

double CubeCalculator::fact_value(int n, const Group& entry, int group) {
  const FactSet& set = *entry.permutation->factset();
  if (!set.contains(static_cast<unsigned>(n))) throw_fact_not_in_factset(n);
  // The group is replaced in a copy of the entry, so reading another member leaves the path
  // unchanged.
  return set.registry()->fact(n)->value(DPoint(Group{entry.permutation, entry.level, group}));
}

}  // namespace KVOLAP
