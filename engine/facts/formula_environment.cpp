/*
 * Supplies the names with which cube formulas pick a scope, ask about dimensions and read
 * positions, and builds the one context that holds them. While a formula runs, a routine reaches
 * its calculator through host(), takes its scope from register 0 or its arguments from the engine,
 * and writes an integer result; scopes are dimension numbers, with -1 for the root. Two tables
 * bind the names to routines, to other names or to formula text. formula_environment() registers
 * both on first use and hands out counted references.
 */
#include "engine/facts/formula_environment.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/facts/cube_calculator.h"
#include "engine/grouping/dimension.h"
#include "engine/formula/calc_engine.h"
#include "engine/formula/calc_error_value.h"
#include "engine/formula/calc_registration.h"
#include "engine/formula/env_singleton.h"
#include "engine/views/permutation.h"
#include "engine/views/slice.h"

namespace KVOLAP {

namespace {

// Routines of the environment run only in a cube calculator.
CubeCalculator& host(CalcEngine& engine) {
  return static_cast<CubeCalculator&>(engine.calculator());
}

int scope(const CalcEngine& engine) {
  return engine.reg(0).i;
}

// The optional integer argument, or `absent`.
std::int64_t offset_argument(const CalcEngine& engine, int absent) {
  return engine.argument_count() > 0 ? engine.arguments()[0].i : absent;
}

const Permutation& permutation_of(CalcEngine& engine) {
  return *host(engine).context().point->permutation;
}

void fn_self(_calc_val_t& result, CalcEngine& engine) {
  const int fact = host(engine).context().fact;
  // A fact of -1 means the formula is evaluated for no fact, so $self has nothing to name.
  if (fact == -1) engine.raise(kCalcNoFact);
  result = calc_int(fact);
}

void fn_dim(_calc_val_t& result, CalcEngine& engine) {
  result = calc_int(host(engine).relative_dim(scope(engine), offset_argument(engine, 0)));
}

void fn_parent(_calc_val_t& result, CalcEngine& engine) {
  // The same move as fn_dim, shifted by one: $parent is $dim(-1) and $parent(-1) is $dim(-2).
  // Likewise $child(2) is $dim(3).
  result = calc_int(host(engine).relative_dim(scope(engine), offset_argument(engine, 0) - 1));
}

void fn_child(_calc_val_t& result, CalcEngine& engine) {
  result = calc_int(host(engine).relative_dim(scope(engine), offset_argument(engine, 0) + 1));
}

void fn_root(_calc_val_t& result, CalcEngine&) {
  result = calc_int(-1);
}

// The deepest dimension of the slice's root axis that leads the permutation's
// chain as it leads the root-first permutation of the slice; -1 (the root)
// without a slice or when one axis has every dimension.
int top_dimension(const Permutation& permutation) {
  const Slice* slice = permutation.slice();
  if (!slice || slice->horizontal_count() == 0 || slice->vertical_count() == 0) return -1;
  const bool vertical = slice->root_axis() == Slice::VER;
  const std::vector<int>& rooted =
      (vertical ? slice->vertical_permutation() : slice->horizontal_permutation())->dimensions();
  const std::vector<int>& chain = permutation.dimensions();
  std::size_t shared = 0;
  while (shared < chain.size() && shared < rooted.size() && chain[shared] == rooted[shared])
    ++shared;
  const auto axis =
      static_cast<std::size_t>(vertical ? slice->vertical_count() : slice->horizontal_count());
  // The shared run is cut to the root axis. With rooted 2, 0, 1 and two dimensions on that axis, a
  // chain 2, 0, 1 shares three, is cut to two and gives dimension 0; a chain 0, 2 shares none and
  // gives -1.
  const std::size_t j = std::min(shared, axis);
  return j < 1 ? -1 : rooted[j - 1];
}

void fn_top(_calc_val_t& result, CalcEngine& engine) {
  result = calc_int(top_dimension(permutation_of(engine)));
}

void fn_leaf(_calc_val_t& result, CalcEngine& engine) {
  const std::vector<int>& chain = permutation_of(engine).dimensions();
  result = calc_int(chain.empty() ? -1 : chain.back());
}

// The routines of the scope's path entry; an error has ended the run when
// there is none.
template <int (*Read)(const Group&)>
void fn_entry(_calc_val_t& result, CalcEngine& engine) {
  const Group* entry = host(engine).path_entry(scope(engine));
  result = calc_int(entry ? Read(*entry) : 0);
}

const Dimension* level_of(const Group& entry) {
  return &entry.permutation->levels()[static_cast<std::size_t>(entry.level + 1)];
}

int entry_level(const Group& entry) {
  return entry.level;
}

int entry_level_size(const Group& entry) {
  return level_of(entry)->group_count();
}

int entry_position(const Group& entry) {
  return entry.group;
}

int entry_first_child(const Group& entry) {
  return Dimension::first_descendant(level_of(entry), entry.group, 0);
}

int entry_children_end(const Group& entry) {
  return Dimension::descendants_end(level_of(entry), entry.group, 0);
}

void fn_current_dim(_calc_val_t& result, CalcEngine& engine) {
  result = calc_int(host(engine).current_scope());
}

// Hands the argument back unchanged. As __dn__ it turns a scope into a plain integer, which is
// what IsSameDim compares.
void fn_argument(_calc_val_t& result, CalcEngine& engine) {
  result = calc_int(engine.arguments()[0].i);
}

// index_of is negative for a dimension outside the list. This test searches grouping_dimensions(),
// while fn_active searches dimensions().
void fn_included(_calc_val_t& result, CalcEngine& engine) {
  result = calc_int(
      index_of(permutation_of(engine).grouping_dimensions(), engine.arguments()[0].i) >= 0);
}

void fn_active(_calc_val_t& result, CalcEngine& engine) {
  result = calc_int(index_of(permutation_of(engine).dimensions(), engine.arguments()[0].i) >= 0);
}

void fn_current(_calc_val_t& result, CalcEngine& engine) {
  result = calc_int(engine.arguments()[0].i == host(engine).current_scope());
}

// Rows: a routine with its signature, another name of an earlier row
// {name, earlier}, or a function definition.
const calc_function_row kGlobalNames[] = {
    {"$self", "V", fn_self},
    {"$dim", "S|i", fn_dim},
    {"$parent", "S|i", fn_parent},
    {"$child", "S|i", fn_child},
    {"$root", "S", fn_root},
    {"$top", "S", fn_top},
    {"$leaf", "S", fn_leaf},
    {"$level", "i", fn_entry<entry_level>},
    {"$subtotal", "$parent", nullptr},
    {"$total", "$top", nullptr},
    {"$grandtotal", "$root", nullptr},
    // The optional arguments of these three are accepted and not used.
    {"$dimlen", "i|i", fn_entry<entry_level_size>},
    {"$pos", "i", fn_entry<entry_position>},
    {"$begin", "i|i", fn_entry<entry_first_child>},
    {"$end", "i|i", fn_entry<entry_children_end>},
    {"$__dn__", "i", fn_current_dim},
    {"$__ndx__", "ii", fn_argument},
    {nullptr, nullptr, nullptr},
};

// Subtotal, Total and Grandtotal have no routine: they are formula text that reads the given fact
// again at another scope.
const calc_function_row kFunctions[] = {
    {"Subtotal(fact) = fact@$parent", nullptr, nullptr},
    {"Total(fact) = fact@$total", nullptr, nullptr},
    {"Grandtotal(fact) = fact@$root", nullptr, nullptr},
    {"SubTotal", "Subtotal", nullptr},
    {"GrandTotal", "Grandtotal", nullptr},
    {"IsIncluded", "iS", fn_included},
    {"IsActive", "iS", fn_active},
    {"IsCurrent", "iS", fn_current},
    {"__dn__", "iS", fn_argument},
    {"__fn__", "iV", fn_argument},
    {"IsSameDim(dim1, dim2) = __dn__(dim1)==__dn__(dim2)", nullptr, nullptr},
    {nullptr, nullptr, nullptr},
};

CalcContext* environment = nullptr;  // owned by the keeper's object

// Gives back the reference taken in formula_environment() and nulls the pointer, so a later call
// builds a new environment instead of using a released one.
void release_environment(void* context) {
  static_cast<CalcContext*>(context)->decrement();
  environment = nullptr;
}

}  // namespace

CalcContextP formula_environment() {
  if (!environment) {
    const CalcContextP context(new CalcContext());
    const CalcContextP magic(new CalcContext());
    context->add_namespace("__magic__", magic.get());
    // The definitions in kFunctions use $parent, $total and $root, so the namespace holding these
    // names is filled first.
    register_cube_functions(*magic, kGlobalNames);
    register_cube_functions(*context, kFunctions);
    // This reference belongs to the keeper's object; without it the context would die with the
    // local pointer at the end of the block.
    context->increment();
    doh_init();
    env::register_object(doh_new_void(context.get(), release_environment));
    // Set last: if a step above throws, the pointer is still null and the next call starts over.
    environment = context.get();
  }
  return CalcContextP(environment);
}

}  // namespace KVOLAP
