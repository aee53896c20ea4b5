/*
 * Computes a formula fact's values, including those of formulas that read the fact's own earlier
 * members. calculate() runs the calculator directly when it is idle; a call that arrives while it
 * is running goes to calculate_in_order(), which fills the level's cache from the first missing
 * member up to the requested one.
 */
#include "engine/facts/formula_fact.h"

#include <cstdint>
#include <typeinfo>

#include "engine/views/dpoint.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/facts_registry.h"
#include "engine/formula/calc_error_value.h"
#include "engine/views/permutation.h"

namespace KVOLAP {

FormulaFact::FormulaFact(CompiledFormula* formula) : calculator_(new FactCalculator(formula)) {}

int FormulaFact::hash() const {
  // Takes the address of the member, not of the calculator it points to, so the hash stays the
  // same while calculate_in_order() swaps calculators.
  const auto address = reinterpret_cast<std::uintptr_t>(&calculator_);
  return static_cast<int>(static_cast<std::uint32_t>(address ^ (address >> 32)));
}

bool FormulaFact::equals(const Algorithm& other) const {
  return typeid(other) == typeid(*this) &&
         &static_cast<const FormulaFact&>(other).calculator_->formula() == &calculator_->formula();
}

double FormulaFact::calculate(AlgorithmContext& context) {
  if (busy_) return calculate_in_order(context);
  busy_ = true;
  struct clear_busy {
    bool& busy;
    ~clear_busy() { busy = false; }
  } guard{busy_};
  return calculator_->evaluate(context);
}

double FormulaFact::calculate_in_order(AlgorithmContext& context) {
  const Group point = *context.point;
  Permutation& permutation = *point.permutation;
  const FactSet& set = *permutation.factset();
  if (!set.contains(static_cast<unsigned>(context.fact))) throw_fact_not_in_factset(context.fact);
  FactDescriptor& fact = *set.registry()->fact(context.fact);

  // The first member of the level whose value is still missing; the cache
  // entry remembers it, as every member before it is computed.
  Dimension::FactData& data =
      *permutation.levels()[static_cast<std::size_t>(point.level + 1)].facts;
  const auto line = static_cast<unsigned>(fact.cache_line());
  double* const values = data.values(line);
  LevelFactData::factcache_t& cache = data.entry(line);
  double* first = cache.fill ? cache.fill : values;
  while (first <= values + point.group && !is_not_computed(*first)) ++first;
  // With members 0 to 2 computed and 5 asked for, this is values + 3, and the loop below computes
  // 3, 4 and 5, each with its predecessors cached.
  cache.fill = first;
  if (first > values + point.group) return values[point.group];

  // The running calculator stays as it is; a second one computes the
  // members in order.
  struct restore {
    FormulaFact& owner;
    std::unique_ptr<FactCalculator> other;
    ~restore() {
      owner.calculator_.swap(other);
      owner.busy_ = true;
    }
  } guard{*this, std::make_unique<FactCalculator>(&calculator_->formula())};
  calculator_.swap(guard.other);
  // Lets calculate() run the second calculator for the members below instead of coming back here.
  // The guard sets the flag again, as the outer calculate() is still running.
  busy_ = false;
  double x = 0;
  for (auto g = static_cast<int>(first - values); g <= point.group; ++g)
    x = fact.value(DPoint(Group{&permutation, point.level, g}));
  return x;
}

FactDescriptor* add_formula_fact(FactsRegistry& registry, CompiledFormula* formula,
                                 const std::vector<int>& arguments) {
  check_formula_arguments(registry, *formula, arguments);
  return registry.new_calculated_fact(new FormulaFact(formula), arguments, kFactCached);
}

}  // namespace KVOLAP
