/*
 * Adds facts computed by formulas to a registry and compares their values with sums taken directly
 * from the cube's groups. A formula is compiled, its names are bound to fact numbers, and the
 * resulting fact is put to use before its values are read at a level and group. The tests cover
 * formulas over basic, modified and other formula facts, errors passed on as values, facts that
 * read themselves through $self, and the checks made on arguments.
 */
#include "engine/facts/formula_fact.h"

#include <gtest/gtest.h>

#include "engine/facts/fact_modifier.h"
#include "fact_test_util.h"
#include "formula_cube_fixture.h"

namespace {

using namespace formula_cube_test;
using KVOLAP::fact_test::error_code;

struct FormulaFactTest : CubeFormula {
  // A formula fact over the text, its locals bound by name, used by the fact set.
  int add(const std::string& text, const std::map<std::string, int>& names) {
    const CompiledFormulaP formula = compile(text);
    return use(add_formula_fact(*registry, formula.get(), bind(*formula, names)));
  }
  double value(int fact, int level, int group) {
    return registry->fact(fact)->value(at(level, group));
  }
  // Whether the fact's cache cell of the group holds a value.
  bool computed(int fact, int level, int group) {
    // Looks at the stored cell directly, because asking the fact for its value would compute it.
    // The shift by one is there because the root, level -1, is the first entry of levels().
    Dimension::FactData& data = *perm->levels()[static_cast<std::size_t>(level + 1)].facts;
    return !is_not_computed(
        data.values(static_cast<unsigned>(registry->fact(fact)->cache_line()))[group]);
  }
};

TEST_F(FormulaFactTest, FormulaFactsMatchADirectComputation) {
  // A fact must exist before another formula can bind its number, so the order of these additions
  // matters.
  const int ratio = add("x / y", {{"x", amount}, {"y", qty}});
  const int nested = add("100 * r + x", {{"r", ratio}, {"x", amount}});
  const int share = add("x / Subtotal(x)", {{"x", amount}});
  // Over a modified fact: the average of the children's amounts.
  const int average =
      use(registry->add_modified_fact(static_cast<unsigned>(amount), kModAvg, kCountChildren));
  const int spread = add("a - x / $dimlen", {{"a", average}, {"x", amount}});
  // Over a rank fact: the amount's rank among its siblings, smallest first.
  const int rank = use(registry->add_modified_fact(static_cast<unsigned>(amount), kModRank, 0));
  const int ranked = add("1000 * r + x", {{"r", rank}, {"x", amount}});
  // The second pass reads the same cells again once they have been computed, and must get the same
  // numbers.
  for (int pass = 0; pass < 2; ++pass)
    each_point([&](int l, int g) {
      const DPoint point = at(l, g);
      const double r = sum(0, point) / sum(1, point);
      EXPECT_EQ(value(ratio, l, g), r) << "level " << l << " group " << g;
      EXPECT_EQ(value(nested, l, g), 100 * r + sum(0, point));
      if (l >= 0) {
        EXPECT_EQ(value(share, l, g),
                  sum(0, point) / sum(0, at(l - 1, point.group_at_level(l - 1))));
      }
      // Counts the siblings with a strictly smaller amount; the rank is that count plus one, so
      // equal amounts share a rank. Two smaller siblings give 3000 plus the amount. At the root
      // the loop does not run and the rank is 1.
      int below = 0;
      for (int s = 0; l >= 0 && s < groups(l); ++s)
        if (at(l, s).group_at_level(l - 1) == point.group_at_level(l - 1) &&
            sum(0, at(l, s)) < sum(0, point))
          ++below;
      EXPECT_EQ(value(ranked, l, g), 1000 * (below + 1) + sum(0, point));
      if (l < 1) {
        double children = 0;
        int n = 0;
        for (int c = 0; c < groups(l + 1); ++c)
          if (at(l + 1, c).group_at_level(l) == g) {
            children += sum(0, at(l + 1, c));
            ++n;
          }
        // The average and the share per group involve rounding, so a small tolerance is allowed
        // here, unlike in the exact comparisons above.
        EXPECT_DOUBLE_EQ(value(spread, l, g), children / n - sum(0, point) / groups(l));
      }
    });
  EXPECT_TRUE(same(value(share, -1, 0), calc_error_value(kCalcBadRelativeDim)));
}

TEST_F(FormulaFactTest, ErrorsAreCarriedInValues) {
  // Without a subscript $self asks for the very cell being computed, which yields kCalcNoFact. The
  // fact built on it must pass the same code on through its arithmetic.
  const int self = add("$self + x", {{"x", amount}});
  const int user = add("2 * s + x", {{"s", self}, {"x", amount}});
  const int first = add("x[$pos - 1]", {{"x", amount}});
  each_point([&](int l, int g) {
    EXPECT_EQ(calc_result_code(value(self, l, g)), kCalcNoFact);
    EXPECT_EQ(calc_result_code(value(user, l, g)), kCalcNoFact);
    // Group 0 asks for member -1 and gets the subscript error; the others get an ordinary number,
    // for which the result code is -1.
    EXPECT_EQ(calc_result_code(value(first, l, g)), g == 0 ? kCalcBadSubscript : -1);
  });
}

// A running total reads its own value at the previous member. Asked first for
// a later member, it computes the members before it in order; the member's
// own amount, read after the nested computation, is still the member's.
TEST_F(FormulaFactTest, RunningTotalsComputeTheMembersBeforeTheOneAsked) {
  // The condition keeps member 0 from reading member -1. The plain variant lacks it, so its error
  // starts at member 0 and travels to each later member.
  const int running = add("if($pos > 0, $self[$pos - 1], 0) + x", {{"x", amount}});
  const int plain = add("$self[$pos - 1] + x", {{"x", amount}});
  const int doubled = add("2 * t", {{"t", running}});
  EXPECT_EQ(value(doubled, 1, 3),
            2 * (sum(0, at(1, 0)) + sum(0, at(1, 1)) + sum(0, at(1, 2)) + sum(0, at(1, 3))));
  // Has to come before the reads below, which fill more cells. Asking for member 3 fills 0 to 3
  // and leaves the later members and the other level alone.
  for (int g = 0; g < groups(1); ++g) EXPECT_EQ(computed(running, 1, g), g <= 3) << g;
  EXPECT_FALSE(computed(running, 0, 0));

  const int last = groups(0) - 1;
  // The positions run over the whole level, so the last running total equals the amount at the
  // root.
  EXPECT_EQ(value(running, 0, last), sum(0, at(-1, 0)));
  double total = 0;
  for (int g = 0; g < groups(1); ++g) {
    total += sum(0, at(1, g));
    EXPECT_EQ(value(running, 1, g), total) << g;
  }
  EXPECT_EQ(calc_result_code(value(plain, 0, last)), kCalcBadSubscript);
  EXPECT_EQ(calc_result_code(value(plain, 0, 0)), kCalcBadSubscript);
}

TEST_F(FormulaFactTest, AddingChecksTheArguments) {
  const CompiledFormulaP one = compile("x");
  const CompiledFormulaP scoped = compile("x@dim");
  struct Case {
    const CompiledFormula* formula;
    std::vector<int> arguments;
    int code;
    const char* message;
  };
  // Facts are passed as their numbers and dimensions as the complement, so ~3 means dimension 3. A
  // plain 1 in a dimension's place is therefore read as -2, and ~0 in a fact's place as fact -1.
  // In the last row the fact is bad too, yet the dimension is what gets reported.
  const Case cases[] = {
      {one.get(), {amount, qty}, 0x4000C, "The number of formula parameters is out of range"},
      {one.get(), {}, 0x4000C, "The number of formula parameters is out of range"},
      {one.get(), {9}, 0x40004, "The fact '9' does not exist"},
      {one.get(), {~0}, 0x40004, "The fact '-1' does not exist"},
      {scoped.get(),
       {amount, ~3},
       0x40005,
       "The number of dimension '3' is out of range for the cube"},
      {scoped.get(),
       {amount, 1},
       0x40005,
       "The number of dimension '-2' is out of range for the cube"},
      {scoped.get(), {12, 0}, 0x40005, "The number of dimension '-1' is out of range for the cube"},
  };
  const int facts = registry->fact_count();
  for (const Case& c : cases) {
    std::string message;
    EXPECT_EQ(error_code(
                  [&] {
                    add_formula_fact(*registry, const_cast<CompiledFormula*>(c.formula),
                                     c.arguments);
                  },
                  &message),
              c.code);
    EXPECT_EQ(message, c.message);
  }
  // A refused addition must not leave a fact behind in the registry.
  EXPECT_EQ(registry->fact_count(), facts);
  FactDescriptor* fact = add_formula_fact(*registry, scoped.get(), {amount, ~2});
  EXPECT_EQ(fact->flags() & kFactCached, kFactCached);
  EXPECT_EQ(fact->depends_on().count(), 2u);
}

// Two facts over one compiled formula are equal algorithms but keep their own
// cache lines: each one's $self is its own fact.
TEST_F(FormulaFactTest, FactsOverOneFormulaKeepTheirOwnValues) {
  const CompiledFormulaP formula = compile("__fn__($self) + x");
  const int a = use(add_formula_fact(*registry, formula.get(), {amount}));
  const int b = use(add_formula_fact(*registry, formula.get(), {amount}));
  EXPECT_TRUE(registry->fact(a)->algorithm()->equals(*registry->fact(b)->algorithm()));
  EXPECT_NE(registry->fact(a)->cache_line(), registry->fact(b)->cache_line());
  // __fn__($self) gives the fact's own number, so the two values differ by exactly the difference
  // of the numbers.
  EXPECT_EQ(value(a, 0, 1), a + sum(0, at(0, 1)));
  EXPECT_EQ(value(b, 0, 1), b + sum(0, at(0, 1)));
  // Equality rests on the compiled object and not on its text: the same text compiled again makes
  // a different algorithm.
  const CompiledFormulaP again = compile("__fn__($self) + x");
  const int c = use(add_formula_fact(*registry, again.get(), {amount}));
  EXPECT_FALSE(registry->fact(a)->algorithm()->equals(*registry->fact(c)->algorithm()));
}

}  // namespace
