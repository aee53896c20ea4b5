/*
 * Answers formula calls about the group being evaluated: whether it is a leaf, a total, a subtotal
 * or the root, and the mean of one fact weighted by another over its children. A handler finds the
 * group through the scope held in register 0, tests its level against the slice or the
 * permutation, and writes an int or double result. The tables at the end tie formula names to the
 * handlers.
 */
#include "components/cube/cube_calc_functions.h"

#include "engine/facts/cube_calculator.h"
#include "engine/grouping/dimension.h"
#include "engine/views/dpoint.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/facts_registry.h"
#include "engine/formula/calc_engine.h"
#include "engine/formula/calc_registration.h"
#include "engine/views/permutation.h"
#include "engine/views/slice.h"

namespace {

using namespace KVOLAP;

// The cast is unchecked, so the handlers may run only in an engine whose calculator is a
// CubeCalculator.
CubeCalculator& host(CalcEngine& engine) {
  return static_cast<CubeCalculator&>(engine.calculator());
}

// The group of the evaluation path at the current dimension's level; null
// when the dimension is not in the permutation (the run has then ended with
// the scope error).
Group* scope_group(CalcEngine& engine) {
  CubeCalculator& calculator = host(engine);
  const int scope = engine.reg(0).i;
  if (scope == calculator.current_scope()) return calculator.context().point;
  return calculator.path_entry(scope);
}

// The dimension of a group's level, -1 for the root.
int level_dimension(const Group& group) {
  if (group.level < 0) return -1;
  const std::vector<int>& chain = group.permutation->dimensions();
  const auto level = static_cast<std::size_t>(group.level);
  // A level past the chain yields -2, which scope_point cannot mistake for the root's -1.
  return level < chain.size() ? chain[level] : -2;
}

// At the deepest level of the slice's arrangement; without a slice, of the
// permutation's chain.
bool leaf_group(const Group& group) {
  if (group.permutation->slice()) return DPoint(group).is_leaf();
  // With three dimensions the leaf level is 2, as 2 + 1 equals 3. Adding before the cast turns the
  // root's -1 into 0, not into a huge unsigned number.
  return static_cast<std::size_t>(group.level + 1) == group.permutation->dimensions().size();
}

bool has_scope(const CalcEngine& engine) {
  return engine.argument_count() > 0;
}

// The scope group, when the scope argument (if any) names its dimension.
Group* scope_point(CalcEngine& engine) {
  Group* group = scope_group(engine);
  if (group && has_scope(engine) && level_dimension(*group) != engine.arguments()[0].i)
    return nullptr;
  return group;
}

bool is_leaf(CalcEngine& engine) {
  const Group* point = scope_point(engine);
  return point && leaf_group(*point);
}

bool is_root(CalcEngine& engine) {
  // With an argument the current group plays no part: the question is whether the scope itself is
  // the root, -1.
  if (has_scope(engine)) return engine.arguments()[0].i == -1;
  const Group* group = scope_group(engine);
  return group && group->level == -1;
}

bool is_total(CalcEngine& engine) {
  const Group* point = scope_point(engine);
  if (!point) return false;
  const Slice* slice = point->permutation->slice();
  if (!slice) return false;
  const int depth = point->level + 1;
  const int m = slice->horizontal_count();
  const int n = m + slice->vertical_count();
  if (m == 0 || m == n) return false;
  // k counts the dimensions on the root axis. With 2 horizontal and 3 vertical dimensions and a
  // vertical root axis, k is 3, so a group of depth 4 is no total.
  const int k = slice->root_axis() == Slice::VER ? n - m : m;
  if (k < depth) return false;
  const DPoint at(*point);
  at.validate();
  return at.axis_depth() == depth;
}

void fn_is_leaf(_calc_val_t& result, CalcEngine& engine) {
  result = calc_int(is_leaf(engine));
}
void fn_is_root(_calc_val_t& result, CalcEngine& engine) {
  result = calc_int(is_root(engine));
}
void fn_is_total(_calc_val_t& result, CalcEngine& engine) {
  result = calc_int(is_total(engine));
}

void fn_is_subtotal(_calc_val_t& result, CalcEngine& engine) {
  // The group is tested first because the three predicates can also answer no when there is no
  // group, which would then pass for a subtotal.
  const bool subtotal =
      scope_point(engine) && !is_leaf(engine) && !is_total(engine) && !is_root(engine);
  result = calc_int(subtotal);
}

// Fact n of the group's fact set at a group of the same permutation.
double value_at(int n, const Group& group, int level, int index) {
  const FactSet& set = *group.permutation->factset();
  if (n < 0 || n >= 255 || !set.contains(static_cast<unsigned>(n))) throw_fact_not_in_factset(n);
  return set.registry()->fact(n)->value(DPoint(Group{group.permutation, level, index}));
}

void fn_weighted_average(_calc_val_t& result, CalcEngine& engine) {
  const int value = engine.arguments()[0].i;
  const int weight = engine.arguments()[1].i;
  const Group* group = scope_group(engine);
  if (!group) {
    result = calc_double(0);
    return;
  }
  // A leaf has no children to average: its own value is the answer and the weight is not read.
  if (leaf_group(*group)) {
    result = calc_double(value_at(value, *group, group->level, group->group));
    return;
  }
  // The children lie one level down; for the root, level -1, that is levels()[0].
  const Dimension* level =
      &group->permutation->levels()[static_cast<std::size_t>(group->level + 1)];
  const int first = Dimension::first_descendant(level, group->group, 0);
  const int end = Dimension::descendants_end(level, group->group, 0);
  // Children with values 10 and 20 and weights 1 and 3 give (10 + 60) / 4 = 17.5.
  double weighted = 0;
  double weights = 0;
  for (int c = first; c < end; ++c) {
    const double w = value_at(weight, *group, group->level + 1, c);
    weighted += value_at(value, *group, group->level + 1, c) * w;
    weights += w;
  }
  result = calc_double(weighted / weights);
}

const calc_constant_row kConstants[] = {{nullptr, 0}};

// Three kinds of row: a function with its signature and handler, an alias whose second column
// names the target, and a formula definition given as text alone. The null row ends the table.
const calc_function_row kFunctions[] = {
    {"WeightedAverage", "vVV", fn_weighted_average},
    {"IsLeaf", "i|S", fn_is_leaf},
    {"IsSubtotal", "i|S", fn_is_subtotal},
    {"IsTotal", "i|S", fn_is_total},
    {"IsRoot", "i|S", fn_is_root},
    {"IsGrandtotal", "IsRoot", nullptr},
    {"WeighedAverage", "WeightedAverage", nullptr},
    {"PercentsToSubtotal(fact) = fact /% Subtotal(fact)", nullptr, nullptr},
    {"PercentsToTotal(fact) = fact /% Total(fact)", nullptr, nullptr},
    {"PercentsToGrandtotal(fact) = fact /% Grandtotal(fact)", nullptr, nullptr},
    {nullptr, nullptr, nullptr},
};

}  // namespace

void register_cube_environment(CalcContext& context) {
  register_cube_constants(context, kConstants);
  register_cube_functions(context, kFunctions);
}
