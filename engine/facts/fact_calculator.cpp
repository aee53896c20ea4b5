/*
 * Resolves a formula fact's value references: it finds the group for the scope, decides whether
 * the fact read depends on the one being computed, and limits the readable members accordingly.
 */
#include "engine/facts/fact_calculator.h"

#include "engine/facts/fact_set.h"
#include "engine/formula/calc_error_value.h"
#include "engine/views/permutation.h"

namespace KVOLAP {

double FactCalculator::value_reference(int fact) {
  const Group* entry = scope_point();
  if (!entry) return 0;
  const FactSet& set = *entry->permutation->factset();
  if (!set.contains(static_cast<unsigned>(fact))) throw_fact_not_in_factset(fact);
  const int computed = context().fact;
  // A fact's dependency set contains itself, so a self-reference counts as dependent; with no
  // computed fact (-1) nothing does.
  const bool dependent = computed >= 0 && set.registry()->fact(fact)->depends_on().test(
                                              static_cast<std::size_t>(computed));
  int member = 0;
  if (!subscript(member)) {
    if (dependent) return fail(kCalcNoFact);
    return fact_value(fact, *entry, entry->group);
  }
  const int members =
      entry->permutation->levels()[static_cast<std::size_t>(entry->level + 1)].group_count();
  // At group 5 a dependent fact can be read at members 0 to 4, an independent one at any member of
  // the level.
  if (member < 0 || member >= members || (dependent && member >= entry->group))
    return fail(kCalcBadSubscript);
  return fact_value(fact, *entry, member);
}

}  // namespace KVOLAP
