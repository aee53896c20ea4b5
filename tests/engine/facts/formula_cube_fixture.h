// A small cube for the tests of cube formulas: 20 records over three
// dimensions (3, 2 and 2 values) with two fact columns, a registry whose
// facts 0 and 1 sum the columns, and a permutation along dimensions 0 and 1
// grouped by all three. Helpers compile formulas in the cube's environment,
// evaluate them at points and sum the raw records beneath a point.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/facts/aggregator.h"
#include "engine/views/dpoint.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/facts_registry.h"
#include "engine/formula/calc_error_value.h"
#include "engine/facts/formula_calculator.h"
#include "engine/facts/formula_compiler.h"
#include "engine/grouping/hyper_cube.h"
#include "engine/views/permutation.h"
#include "../views/permutation_fixture.h"
#include "support/doh/doh.h"

namespace formula_cube_test {

using namespace KVOLAP;

constexpr int kRecords = 20;

inline PTDirectSmartPtr<HyperCube> small_cube() {
  PTDirectSmartPtr<HyperCube> cube(new HyperCube(kRecords, 3, 2));
  const int cardinalities[] = {3, 2, 2};
  for (unsigned d = 0; d < 3; ++d) cube->cardinalities[d] = cardinalities[d];
  for (int r = 0; r < kRecords; ++r) {
    cube->codes(0)[r] = r % 3;
    cube->codes(1)[r] = (r / 3) % 2;
    cube->codes(2)[r] = (r / 2) % 2;
    cube->facts(0)[r] = r + 1;
    cube->facts(1)[r] = r % 4 + 1;
  }
  return cube;
}

// Equal bit for bit, so error values compare by their codes.
inline bool same(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || a == b;
}

struct CubeFormula : ::testing::Test {
  PTDirectSmartPtr<HyperCube> cube = small_cube();
  PTDirectSmartPtr<FactsRegistry> registry{new FactsRegistry(cube)};
  PTDirectSmartPtr<FactSet> set{new FactSet(registry)};
  int amount = use(registry->add_basic_fact(0, kAggSum));
  int qty = use(registry->add_basic_fact(1, kAggSum));
  PTDirectSmartPtr<Permutation> perm{new Permutation(set, permutation_test::to_simple({0, 1}),
                                                     permutation_test::to_simple({0, 1, 2}), 127)};
  FormulaCompiler compiler;

  int use(FactDescriptor* fact) {
    set->use_fact(static_cast<unsigned>(fact->number()), true);
    return fact->number();
  }

  // Compiles a function definition, or a plain formula whose locals starting
  // with 'd' are scopes and the others value references, as the cube
  // component types them.
  CompiledFormulaP compile(const std::string& text) {
    compiler.lexer().reset();
    compiler.lexer().set_input(text.c_str(), -1);
    const PTDirectSmartPtr<AST> ast = compiler.parse();
    EXPECT_TRUE(ast) << text;
    if (!ast) return nullptr;
    if (ast->name() == doh_none()) {
      DOH* keys = doh_keys(ast->locals());
      for (int i = 0; i < doh_len(keys); ++i) {
        DOH* key = doh_list_get(keys, i);
        const char* name = static_cast<const char*>(doh_data(key));
        doh_setmeta(doh_getattr(ast->locals(), key), "datatype", name[0] == 'd' ? "S" : "V");
      }
      doh_delete(keys);
    }
    CompiledFormulaP formula = compiler.compile(ast.get());
    EXPECT_TRUE(formula) << text << ": " << static_cast<const char*>(doh_data(compiler.message()));
    return formula;
  }

  // The argument list of the formula's parameters bound by name.
  static std::vector<int> bind(const CompiledFormula& formula,
                               const std::map<std::string, int>& names) {
    std::vector<int> arguments;
    for (const std::string& p : formula.parameter_names()) arguments.push_back(names.at(p));
    return arguments;
  }

  DPoint at(int level, int group) const { return DPoint(Group{perm.get(), level, group}); }
  int groups(int level) const {
    return perm->levels()[static_cast<std::size_t>(level + 1)].group_count();
  }

  // The formula's value at the point, with x = amount, y = qty, d = dimension 2.
  double eval(const std::string& text, const DPoint& point, int fact = -1,
              std::map<std::string, int> names = {}) {
    names.insert({{"x", amount}, {"y", qty}, {"d", ~2}});
    const CompiledFormulaP formula = compile(text);
    FormulaCalculator calculator(formula.get(), bind(*formula, names));
    return calculator.evaluate(point, fact);
  }

  // The sum of a fact column over the records beneath a group point.
  double sum(unsigned column, const DPoint& point) const {
    int coordinates[3];
    point.group_coordinates(simple_slice<int>(coordinates, 3), true);
    double s = 0;
    for (int r = 0; r < kRecords; ++r) {
      bool inside = true;
      for (unsigned d = 0; d < 3; ++d)
        inside = inside && (coordinates[d] < 0 || coordinates[d] == cube->codes(d)[r]);
      if (inside) s += cube->facts(column)[r];
    }
    return s;
  }

  // Calls visit(level, group) for every group of the root and chain levels.
  template <class F>
  void each_point(F visit) const {
    for (int l = -1; l < 2; ++l)
      for (int g = 0; g < groups(l); ++g) visit(l, g);
  }
};

}  // namespace formula_cube_test
