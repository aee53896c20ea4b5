/*
 * Checks the conditions that decide whether a style applies to a cell. Most tests build a
 * condition, run it on a fake datapoint and fact, and look at the yes or no it gives; the formula
 * tests also feed results straight to the check that judges them. The later tests cover what
 * conditions share: display text, cloning and assignment, and lookup of a condition class by name.
 * Apart from the class registration in the last test, each test builds the conditions it needs.
 */
#include "components/views/zerva_condition.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "components/foundation/zerva_exceptions.h"
#include "components/views/builtin_styles.h"
#include "engine/formula/calc_error_value.h"
#include "platform/rtl/exception.h"
#include "tests/components/views/styling_fixture.h"

namespace {

// An error code carried inside a double, so a cell's value can hold an error where a number is
// expected; conditions have to tell the two apart.
const double kNotAvailable = KVOLAP::calc_error_value(KVOLAP::kCalcNotAvailable);
const double kInfinity = std::numeric_limits<double>::infinity();

// Evaluates against a fresh point and fact on each call, so nothing carries over between checks.
// The category is a plain int to let tests pass values outside the enumeration, such as 7 or -1.
bool eval(const TZervaCondition& c, double value, int category = dpcLeaf) {
  FakePoint p;
  p.value = value;
  p.category = category;
  FakeFact f;
  return c.Eval(p, &f);
}

// A cell without a number fails every operator tried on it, co_NE included, so co_NE is not simply
// the opposite of co_EQ. Infinity counts as no number too: it is refused by "> -1", which it would
// pass arithmetically.
TEST(ComparatorConditionTest, ComparesNumbersAndRefusesCellsWithoutANumber) {
  struct Case {
    TComparisonOperator op;
    double bound, value;
    bool expected;
  } cases[] = {
      {co_GT, 100, 100.5, true},  {co_GT, 100, 100, false},   {co_GT, 100, kNotAvailable, false},
      {co_GT, 100, NoValue(), false}, {co_GT, -1, kInfinity, false}, {co_NE, 1, NoValue(), false},
      {co_LT, 0, -0.1, true},     {co_LE, 0, 0, true},        {co_GE, 3, 2.9, false},
      {co_EQ, 2.5, 2.5, true},    {co_NE, 2.5, 2.5, false},   {co_NE, 2.5, 3, true},
  };
  for (const Case& c : cases) {
    TComparatorCondition cond(c.bound, c.op);
    EXPECT_EQ(eval(cond, c.value), c.expected) << int(c.op) << " " << c.bound << " " << c.value;
  }
}

TEST(ComparatorConditionTest, CellTypesRestrictTheCellsItLooksAt) {
  TComparatorCondition cond(0, co_GE);
  cond.set_celltypes({dpcLeaf});
  EXPECT_TRUE(eval(cond, 5, dpcLeaf));
  // The value 5 satisfies ">= 0", so only the category can cause these refusals.
  for (int category : {int(dpcNode), int(dpcTop), int(dpcRoot), 7}) EXPECT_FALSE(eval(cond, 5, category));
  EXPECT_FALSE(cond.applies_to_none());
}

TEST(RangeConditionTest, BoundsAndTheirInclusion) {
  TRangeCondition lower_only(10, 20, {vb_Lower});
  EXPECT_TRUE(eval(lower_only, 10));
  EXPECT_TRUE(eval(lower_only, 19.99));
  EXPECT_FALSE(eval(lower_only, 20));
  EXPECT_FALSE(eval(lower_only, kNotAvailable));
  // An empty inclusion set leaves both ends out: 10 fails, 15 passes.
  TRangeCondition open(10, 20, {});
  EXPECT_FALSE(eval(open, 10));
  EXPECT_TRUE(eval(open, 15));
  // Reversed bounds are not swapped: 15 lies between 10 and 20, yet it fails because it would have
  // to be at least 20 and at most 10.
  TRangeCondition reversed(20, 10, {vb_Lower, vb_Upper});
  for (double v : {5.0, 10.0, 15.0, 20.0, 25.0}) EXPECT_FALSE(eval(reversed, v)) << v;
}

TEST(CellTypeConditionTest, AppliesToChosenCategoriesAndToCellsWithoutGroup) {
  TCellTypeCondition root(dpcRoot);
  EXPECT_TRUE(root.applies_to_none());
  FakePoint grand_total;
  grand_total.none = true;
  grand_total.category = dpcRoot;
  // This condition looks at the point alone, so a null fact is accepted.
  EXPECT_TRUE(root.Eval(grand_total, nullptr));
  EXPECT_FALSE(eval(root, 1, dpcTop));
  EXPECT_FALSE(eval(root, 1, -1));

  TCellTypeCondition empty;
  for (int c = dpcLeaf; c <= dpcRoot; ++c) EXPECT_FALSE(eval(empty, 1, c));
  EXPECT_EQ(empty.get_display_text(), "CellType not defined");
  EXPECT_FALSE(empty.store_celltypes());
  // A category outside the known ones is dropped by the constructor, which leaves an empty set.
  EXPECT_TRUE(TCellTypeCondition(99).get_celltypes().Empty());
}

TEST(RankConditionTest, DecidedByTheCubeFactsModifier) {
  // The arguments are up, then down. Only the fact's modifier changes between the checks below;
  // the point stays the same.
  TRankCondition up_only(true, false);
  FakePoint p;
  FakeFact f;
  f.modifier = fam_RANKDOWN;
  EXPECT_FALSE(up_only.Eval(p, &f));
  f.modifier = fam_RANKUP;
  EXPECT_TRUE(up_only.Eval(p, &f));
  f.modifier = fam_SUM;
  EXPECT_FALSE(up_only.Eval(p, &f));
  // A view fact without a cube fact, or no fact at all: never a rank fact.
  f.modifier = fam_RANKUP;
  f.cube_fact = false;
  EXPECT_FALSE(up_only.Eval(p, &f));
  EXPECT_FALSE(up_only.Eval(p, nullptr));
}

TEST(FormulaConditionTest, ResultsAndStatusRanges) {
  // With both bounds at cscOK the result is judged as a truth value: any nonzero number passes,
  // negative ones too, while an error value does not.
  TFormulaCondition truthy("x", cscOK, cscOK);
  EXPECT_TRUE(truthy.check_result({1}));
  EXPECT_TRUE(truthy.check_result({-0.5}));
  EXPECT_FALSE(truthy.check_result({0}));
  EXPECT_FALSE(truthy.check_result({kNotAvailable}));

  // With error bounds the result's status is judged instead. Statuses -4 and -5 fall within the
  // range, -7 falls outside, and an ordinary number such as 1 does not match.
  TFormulaCondition statuses("x", cscFPError, cscNullValue);
  EXPECT_TRUE(statuses.check_result({KVOLAP::calc_error_value(KVOLAP::kCalcNotAvailable)}) == false);
  EXPECT_TRUE(statuses.check_result({-kInfinity}));  // -4
  EXPECT_TRUE(statuses.check_result({kInfinity}));   // -5
  EXPECT_FALSE(statuses.check_result({1}));
  EXPECT_FALSE(statuses.check_result({KVOLAP::calc_error_value(KVOLAP::kCalcMathError)}));  // -7
}

TEST(FormulaConditionTest, WithoutACubeOrPointItDoesNotApply) {
  TFormulaCondition cond("1", cscOK, cscOK);
  FakePoint p;
  FakeFact f;
  EXPECT_FALSE(cond.Eval(p, &f));
  EXPECT_FALSE(cond.Eval(p, nullptr));
  // The refusal comes without leaving a formula in the cache.
  EXPECT_EQ(cond.cached_formulas(), 0);
  EXPECT_FALSE(TFormulaCondition().Eval(p, &f));
}

TEST(FormulaConditionTest, StatusBoundsStayAnOrderedPairOfOneSign) {
  TFormulaCondition cond;
  cond.set_status(0, cscNullValue);
  EXPECT_EQ(cond.get_status(1), cscNullValue);
  // A positive maximum cannot pair with the error status held as minimum, so the minimum is pulled
  // to 5. Raising the maximum to 9 afterwards leaves it there, since 5 and 9 are ordered and share
  // a sign.
  cond.set_status(1, 5);
  EXPECT_EQ(cond.get_status(0), 5);
  cond.set_status(1, 9);
  EXPECT_EQ(cond.get_status(0), 5);
  cond.set_status(0, 12);  // above the maximum: the maximum follows
  EXPECT_EQ(cond.get_status(1), 12);
  EXPECT_THROW(cond.set_status(0, -13), EOLAPOutOfRange);
  EXPECT_THROW(cond.set_status(1, 2000000001), EOLAPOutOfRange);
  // The constructor enforces the same limits as the setter.
  EXPECT_THROW(TFormulaCondition("x", -20, 0), EOLAPOutOfRange);
}

TEST(FormulaConditionTest, FormulaTextIsTrimmed) {
  TFormulaCondition cond;
  cond.set_formula("  a > 1 ");
  EXPECT_EQ(cond.get_formula(), "a > 1");
  cond.set_formula(" a > 1");
  EXPECT_EQ(cond.get_formula(), "a > 1");
}

TEST(ConditionTest, DisplayTexts) {
  std::vector<std::pair<std::unique_ptr<TZervaCondition>, AnsiString>> cases;
  // Takes ownership: each raw pointer goes into a unique_ptr in the list.
  auto add = [&](TZervaCondition* c, const AnsiString& text) { cases.emplace_back(c, text); };
  add(new TTrueCondition(), "True");
  add(new TFalseCondition(), "False");
  add(new TRankCondition(), "Rank(Up,Down)");
  add(new TRankCondition(true, false), "Rank(Up)");
  add(new TRankCondition(false, true), "Rank(Down)");
  add(new TRankCondition(false, false), "Rank()");
  add(new TCellTypeCondition({dpcNode, dpcTop}), "Cell is Node or Top");
  add(new TComparatorCondition(100, co_GE), "Value >= 100");
  // Each bound's sign shows its inclusion: "<" for the excluded 10, "<=" for the included 20.
  add(new TRangeCondition(10, 20, {vb_Upper}), "10 < Value <= 20");
  add(new TFormulaCondition(), "Formula not defined");
  // Zero bounds add no status part to the text.
  add(new TFormulaCondition("a+b", 0, 0), "a+b");
  // Two statuses are passed but one name is printed, the same form as for the equal bounds in the
  // last case.
  add(new TFormulaCondition("x", cscInvalidDim, cscGeneralErr), "x; Status(GeneralErr)");
  add(new TFormulaCondition("x", cscFPError, cscNullValue),
      "x; Status(" + StatusCodeToString(cscFPError) + "," + StatusCodeToString(cscNullValue) + ")");
  add(new TFormulaCondition("x", cscNullValue, cscNullValue),
      "x; Status(" + StatusCodeToString(cscNullValue) + ")");
  for (auto& [c, text] : cases) EXPECT_EQ(c->get_display_text(), text);
}

TEST(ConditionTest, CloneAndAssign) {
  TCellTypeCondition cells({dpcNode, dpcTop});
  std::unique_ptr<TZervaCondition> copy = cells.Clone();
  // Confirms the concrete class first, since the static_cast below relies on it.
  ASSERT_EQ(copy->ClassType(), TCellTypeCondition::StaticClass());
  EXPECT_EQ(static_cast<TCellTypeCondition&>(*copy).get_celltypes(), (TDatapointCategories{dpcNode, dpcTop}));

  TRangeCondition range(1, 2, {});
  // Cell types are set apart from the constructor, to show that the clone carries them along with
  // the bounds.
  range.set_celltypes({dpcLeaf});
  auto range_copy = range.Clone();
  auto& r = static_cast<TRangeCondition&>(*range_copy);
  EXPECT_EQ(r.get_bound(false), 1);
  EXPECT_EQ(r.get_bound(true), 2);
  EXPECT_TRUE(r.get_include_bounds().Empty());
  EXPECT_EQ(r.get_celltypes(), TDatapointCategories{dpcLeaf});

  TFormulaCondition formula("a", cscFPError, cscNullValue);
  auto f = formula.Clone();
  // The display text includes both formula and statuses, so equal texts cover both.
  EXPECT_EQ(f->get_display_text(), formula.get_display_text());

  TComparatorCondition comparator;
  try {
    comparator.Assign(&range);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "Cannot assign a TRangeCondition to a TComparatorCondition");
  }
  EXPECT_THROW(comparator.Assign(static_cast<TPersistent*>(nullptr)), EConvertError);
}

TEST(ConditionTest, ClassesNamedInAStreamMustBeRegisteredConditions) {
  TZervaBuiltinStyles::Self();  // registers the condition classes
  TMetaClass* const* classes = TZervaBuiltinStyles::GetConditionClasses();
  EXPECT_EQ(classes, TZervaBuiltinStyles::GetConditionClasses());
  // The class array ends with a null entry, which is what stops the count.
  int n = 0;
  while (classes[n]) ++n;
  EXPECT_EQ(n, 7);
  EXPECT_EQ(ConditionClassByName("TRangeCondition"), TRangeCondition::StaticClass());
  // Besides an unknown name, the list holds classes that are not conditions and the condition base
  // class itself; all are refused with the same code.
  for (const char* name : {"TNoSuchCondition", "TZervaStyle", "TZervaCondition", "TStringList"}) {
    try {
      ConditionClassByName(name);
      // Records the failure without leaving the test, so the remaining names are still tried.
      ADD_FAILURE() << name;
    } catch (const EOLAPValueError& e) {
      EXPECT_EQ(e.ErrorCode, 174) << name;
    }
  }
}

}  // namespace
