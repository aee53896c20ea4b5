/*
 * Evaluates a formula at a single point: evaluate() checks the fact and the arguments, reduces the
 * context's path to that point and runs the formula, which reads its facts through
 * value_reference().
 */
#include "engine/facts/formula_calculator.h"

#include "engine/views/dpoint.h"
#include "engine/facts/facts_registry.h"
#include "engine/formula/calc_error_value.h"
#include "engine/views/permutation.h"

namespace KVOLAP {

FormulaCalculator::FormulaCalculator(CompiledFormula* formula, const std::vector<int>& arguments)
    : CubeCalculator(formula), arguments_(arguments) {
  context_.init(arguments_, -1);
}

double FormulaCalculator::evaluate(const DPoint& point, int fact) {
  if (point.group < 0) return not_computed_value();
  const FactsRegistry& registry = *point.permutation->factset()->registry();
  if (fact >= 0 && !registry.exists(static_cast<unsigned>(fact))) throw_no_such_fact(fact);
  check_formula_arguments(registry, formula(), arguments_);
  context_.fact = fact;
  // Levels start at -1, so that level's entry is path[0].
  Group& entry = context_.path[point.level + 1];
  entry = point;
  context_.point = context_.path_first = context_.path_last = &entry;
  return CubeCalculator::evaluate(context_);
}

double FormulaCalculator::value_reference(int fact) {
  const Group* entry = scope_point();
  if (!entry) return 0;
  int member = 0;
  // Without a subscript the scope's own group is read. With one, the member must lie on the
  // entry's level: of 4 groups, 0 to 3 are accepted.
  if (!subscript(member)) return fact_value(fact, *entry, entry->group);
  const int members =
      entry->permutation->levels()[static_cast<std::size_t>(entry->level + 1)].group_count();
  if (member < 0 || member >= members) return fail(kCalcBadSubscript);
  return fact_value(fact, *entry, member);
}

}  // namespace KVOLAP
