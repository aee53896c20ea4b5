#include "engine/facts/formula_calculator.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/facts/formula_fact.h"

#include "fact_test_util.h"
#include "formula_cube_fixture.h"

namespace {

using namespace formula_cube_test;
using KVOLAP::fact_test::error_code;

// Scopes move along the path (up to ancestors, down to first children) and
// subscripts pick a member among all groups of the scope's level.
TEST_F(CubeFormula, ScopesAndSubscriptsReadTheirGroup) {
  const double bad_subscript = calc_error_value(kCalcBadSubscript);
  const double bad_relative = calc_error_value(kCalcBadRelativeDim);
  // The group of level `to` on the point's path: its ancestor, or the first
  // descendant below it.
  const auto on_path = [&](int l, int g, int to) {
    if (to <= l) return at(l, g).group_at_level(to);
    for (int c = 0; c < groups(to); ++c)
      if (at(to, c).group_at_level(l) == g) return c;
    return -1;
  };
  struct Case {
    const char* text;
    std::function<double(int, int)> expected;
  };
  const Case cases[] = {
      {"x@dfirst", [&](int l, int g) { return sum(0, at(0, on_path(l, g, 0))); }},
      {"x@dsecond", [&](int l, int g) { return sum(0, at(1, on_path(l, g, 1))); }},
      {"x@$dim", [&](int l, int g) { return sum(0, at(l, g)); }},
      {"x@dfirst[1]", [&](int l, int g) { return sum(0, at(1, on_path(l, g, 1))); }},
      {"x@dsecond[-1]", [&](int l, int g) { return sum(0, at(0, on_path(l, g, 0))); }},
      {"x@dfirst[-2]", [&](int, int) { return bad_relative; }},
      {"x[$pos - 1]", [&](int l, int g) { return g == 0 ? bad_subscript : sum(0, at(l, g - 1)); }},
      {"x[$dimlen]", [&](int, int) { return bad_subscript; }},
      {"x@d", [&](int, int) { return calc_error_value(kCalcBadScope); }},
      {"$self", [&](int, int) { return calc_error_value(kCalcNoFact); }},
  };
  const std::map<std::string, int> names = {{"dfirst", ~0}, {"dsecond", ~1}};
  for (const Case& c : cases)
    each_point([&](int l, int g) {
      const double v = eval(c.text, at(l, g), -1, names);
      EXPECT_TRUE(same(v, c.expected(l, g)))
          << c.text << " at level " << l << " group " << g << ": " << v;
    });
  EXPECT_EQ(eval("$self + 1", at(0, 1), qty), sum(1, at(0, 1)) + 1);
  EXPECT_EQ(eval("__fn__($self)", at(1, 0), amount), amount);
}

TEST_F(CubeFormula, ScopeArgumentsAndValueParametersOfFunctions) {
  // A function's value parameter is read at the current point before the run.
  const CompiledFormulaP twice = compile("Twice(a) = 2 * a");
  ASSERT_EQ(twice->signature(), "vv");
  FormulaCalculator calculator(twice.get(), {qty});
  EXPECT_EQ(calculator.evaluate(at(1, 3), -1), 2 * sum(1, at(1, 3)));
  // Integer parameters too, truncated.
  const CompiledFormulaP pick = compile("Pick(n) = $__ndx__[n] + 0.25");
  ASSERT_EQ(pick->signature(), "vi");
  const int ratio = use(add_formula_fact(*registry, compile("x / 4").get(), {amount}));
  FormulaCalculator integer(pick.get(), {ratio});
  EXPECT_EQ(integer.evaluate(at(0, 2), -1), static_cast<int>(sum(0, at(0, 2)) / 4) + 0.25);
}

TEST_F(CubeFormula, FormulaCalculatorChecksItsPointFactsAndArguments) {
  const CompiledFormulaP formula = compile("x + y");
  FormulaCalculator calculator(formula.get(), {amount, qty});
  EXPECT_TRUE(
      is_not_computed(calculator.evaluate(DPoint(perm.get(), simple_vector<int>(1), -1), -1)));
  EXPECT_EQ(calculator.evaluate(at(1, 2), -1), sum(0, at(1, 2)) + sum(1, at(1, 2)));
  std::string message;
  EXPECT_EQ(error_code([&] { calculator.evaluate(at(0, 0), 7); }, &message), 0x40004);
  EXPECT_EQ(message, "The fact '7' does not exist");

  FormulaCalculator short_list(formula.get(), {amount});
  EXPECT_EQ(error_code([&] { short_list.evaluate(at(0, 0), -1); }, &message), 0x4000C);
  EXPECT_EQ(message, "The number of formula parameters is out of range");

  // A fact of the registry that the fact set does not use.
  const int unused = registry->add_basic_fact(1, kAggMin)->number();
  FormulaCalculator outside(formula.get(), {amount, unused});
  EXPECT_EQ(error_code([&] { outside.evaluate(at(0, 0), -1); }, &message), 0x40004);
  EXPECT_EQ(message, "There is no fact number '2' in the factset");
  // The calculator stays usable after a run left by an exception.
  EXPECT_EQ(calculator.evaluate(at(-1, 0), -1), sum(0, at(-1, 0)) + sum(1, at(-1, 0)));
}

TEST_F(CubeFormula, RecordLevelPointsReadTheirOwnValues) {
  // Below the chain the current point has no dimension of its own.
  const int records = static_cast<int>(perm->levels().size()) - 2;
  const DPoint record = at(records, 5);
  const double value = cube->facts(0)[perm->record_level().entry(5).first];
  EXPECT_EQ(eval("x", record), value);
  EXPECT_TRUE(same(eval("x@$root", record), sum(0, at(-1, 0))));
  EXPECT_TRUE(same(eval("x@$leaf", record), sum(0, at(1, record.group_at_level(1)))));
  EXPECT_TRUE(same(eval("Subtotal(x)", record), calc_error_value(kCalcBadScope)));
}

}  // namespace
