/*
 * Exercises formulas evaluated against a cube: the status a result value stands for, the names of
 * the status codes, and how a formula follows its context. A formula takes its text and a context,
 * is bound to the facts it names, and is evaluated at a point of the cube; edits to constants or
 * to the fact collection make it catch up. While bound it counts as a user of its facts, and the
 * last tests check that count and the argument list directly on the internal calculator.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "components/cube/calc_formula.h"
#include "components/foundation/zerva_message_ids.h"
#include "cube_fixture.h"
#include "engine/formula/calc_error_value.h"
#include "facts_fixture.h"
#include "platform/classes/integer_consts.h"

namespace {

using cube_test::error_of;
using cube_test::FactsCube;

TEST(CalcStatus, ClassifiesValues) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    int status;
  };
  // Error codes carried inside the value come back unchanged up to 1999999999. From 2000000000 on
  // they belong to the engine and are mapped to a named status, or to cscGeneralErr when there is
  // no name for them, as with 2000000201. Code 0 also becomes a general error, as it would
  // otherwise read as cscOK. An ordinary NaN counts as no data point.
  for (const Case& c : {Case{1.5, cscOK}, Case{inf, cscInfPositive}, Case{-inf, cscInfNegative},
                        Case{KVOLAP::not_computed_value(), cscNoDataPoint},
                        Case{std::numeric_limits<double>::quiet_NaN(), cscNoDataPoint},
                        Case{KVOLAP::calc_error_value(7), 7},
                        Case{KVOLAP::calc_error_value(1999999999), 1999999999},
                        Case{KVOLAP::calc_error_value(2147483647), cscNotAvailable},
                        Case{KVOLAP::calc_error_value(2000000150), cscFPError},
                        Case{KVOLAP::calc_error_value(2000000102), cscFPDomain},
                        Case{KVOLAP::calc_error_value(2000000101), cscFPValRange},
                        Case{KVOLAP::calc_error_value(2000000001), cscNodeNdxRange},
                        Case{KVOLAP::calc_error_value(2000000002), cscDimNdxRange},
                        Case{KVOLAP::calc_error_value(2000000003), cscInvalidFact},
                        Case{KVOLAP::calc_error_value(2000000004), cscInvalidDim},
                        Case{KVOLAP::calc_error_value(0), cscGeneralErr},
                        Case{KVOLAP::calc_error_value(2000000000), cscGeneralErr},
                        Case{KVOLAP::calc_error_value(2000000201), cscGeneralErr}})
    EXPECT_EQ(TCalcResult{c.value}.get_status(), c.status) << std::bit_cast<std::uint64_t>(c.value);
}

TEST(CalcStatus, NamesAndNumbers) {
  // Names are found whatever their case, and numbers are taken as they are. Text that is neither
  // gives 0, the same number as cscOK, so a caller cannot tell "twelve" from success by the
  // result.
  EXPECT_EQ(StringToStatusCode("CSCNODATAPOINT"), -1);
  EXPECT_EQ(StringToStatusCode("cscGeneralErr"), 2000000000);
  EXPECT_EQ(StringToStatusCode("cscInvalidDim"), -12);
  EXPECT_EQ(StringToStatusCode("12"), 12);
  EXPECT_EQ(StringToStatusCode("-3"), -3);
  EXPECT_EQ(StringToStatusCode("twelve"), 0);
  EXPECT_EQ(StringToStatusCode("12abc"), 0);
  EXPECT_EQ(StatusCodeToString(2000000000), "cscGeneralErr");
  EXPECT_EQ(StatusCodeToString(0), "cscOK");
  EXPECT_EQ(StatusCodeToString(-12), "cscInvalidDim");
  EXPECT_EQ(StatusCodeToString(5), "5");
  // The valid range runs from -12 to 2000000000, both included; one step past either end raises an
  // error.
  EXPECT_EQ(error_of([] { StatusCodeToString(-13); }), ERR_CALC_STATUS_RANGE);
  EXPECT_EQ(error_of([] { StatusCodeToString(2000000001); }), ERR_CALC_STATUS_RANGE);

  // Registered for streaming: names both ways, abort codes stay numbers.
  const TTypeInfo* type = TCalcStatusCodeTypeInfo();
  int value = 0;
  // The streaming lookup knows names only. A plain 17 is not found in either direction, which
  // leaves it to be streamed as a number.
  ASSERT_TRUE(FindIdentToInt(type)("cscNotAvailable", value));
  EXPECT_EQ(value, -2);
  EXPECT_FALSE(FindIdentToInt(type)("17", value));
  AnsiString name;
  ASSERT_TRUE(FindIntToIdent(type)(-5, name));
  EXPECT_EQ(name, "cscInfPositive");
  EXPECT_FALSE(FindIntToIdent(type)(17, name));
}

TEST(CalcFormula, TextContextAndEmptyFormula) {
  TZervaCube cube(nullptr);
  EXPECT_EQ(error_of([] { TCalcFormula(nullptr, "1"); }), ERR_ARG_NULL);
  // Text is trimmed when it is set, so blanks alone make an empty formula. Constructing one is
  // allowed; Check then fails, with its own error if asked to raise.
  TCalcFormula formula(cube.get_calc_context(), "  ");
  EXPECT_EQ(formula.get_text(), "");
  EXPECT_FALSE(formula.Check(fclCompile, false));
  EXPECT_EQ(error_of([&] { formula.Check(fclCompile, true); }), ERR_CALC_EMPTY_FORMULA);
  // Setting a text does not compile it: "1 +" is accepted here and refused by the check.
  formula.set_text(" 1 + ");
  EXPECT_EQ(formula.get_text(), "1 +");
  EXPECT_EQ(error_of([&] { formula.Check(fclSyntax, true); }), ERR_CALC_COMPILATION);

  // A formula made without arguments has no context, and asking for it raises an error until
  // Assign brings over both context and text. Assign takes a text that does not compile as well.
  TCalcFormula copy;
  EXPECT_THROW(copy.get_calc_context(), EDeletedObject);
  copy.Assign(&formula);
  EXPECT_EQ(copy.get_calc_context(), cube.get_calc_context());
  EXPECT_EQ(copy.get_text(), "1 +");
}

TEST_F(FactsCube, FormulaFollowsConstantsAndFacts) {
  TCalcContext* context = cube->get_calc_context();
  context->get_constants()->Add("K", 2);
  TCubeFact* sales = facts()->AddFormula("Sales", "SUM($self, Amount)");
  TCubeFact* qty = facts()->AddFormula("Qty", "SUM($self, Quantity)");
  sales->activate();
  // The probe is built for Sales alone, so its fact set does not hold Qty until a formula needs
  // it.
  cube_test::Probe probe(cube.get(), {sales}, {0});
  const KVOLAP::DPoint root(KVOLAP::Group{probe.perm.get(), -1, 0});

  TCalcFormula formula(context, "Sales * #K");
  // Sales is 118.25 at the root, so K = 2 gives 236.5, and K = 3 below gives 354.75. The same
  // formula object picks up the new constant without being set again.
  EXPECT_DOUBLE_EQ(formula.Eval(root).value, 236.5);
  context->get_constants()->Items(0)->set_value(3);
  EXPECT_DOUBLE_EQ(formula.Eval(root).value, 354.75);

  // Not available while Qty is inactive, and retried only once the
  // collection changed (activating a fact is not such a change).
  TCalcFormula both(context, "Sales + Qty");
  EXPECT_EQ(both.Eval(root).get_status(), cscNotAvailable);
  qty->activate();
  EXPECT_EQ(both.Eval(root).get_status(), cscNotAvailable);
  // The new fact has nothing to do with the formula; adding it is the change to the collection
  // that makes the next Eval bind again.
  facts()->AddFormula("Other", "1");
  // Binding puts Qty into the fact sets over the cube: no one else uses it.
  EXPECT_FALSE(probe.set->contains(static_cast<unsigned>(qty->no())));
  EXPECT_EQ(both.Eval(root).get_status(), cscOK);
  EXPECT_TRUE(probe.set->contains(static_cast<unsigned>(qty->no())));
  EXPECT_DOUBLE_EQ(both.Eval(root).value, 118.25 + 17);

  TCalcFormula unknown(context, "Nothing + 1");
  EXPECT_EQ(error_of([&] { unknown.Eval(root); }), ERR_CALC_FIELD_NOT_FOUND);
  // A fresh formula is used after the cube is switched off, so the error comes from the inactive
  // cube and not from an earlier binding.
  cube->set_active(false);
  EXPECT_EQ(error_of([&] { TCalcFormula(context, "Sales").Eval(root); }), ERR_C_INACTIVE);
}

TEST_F(FactsCube, FormulaUsesFactsWhileBound) {
  TCubeFact* sales = facts()->AddFormula("Sales", "SUM($self, Amount)");
  facts()->activate();
  cube_test::Probe probe(cube.get(), {sales}, {0});
  InternalCalc& calc = cube->get_calc_context()->internal();
  {
    TCalcFormula formula(cube->get_calc_context(), "Sales / 2");
    // Sales is 2.5 at this point, and half of it is 1.25. The first Eval binds the formula, which
    // is what marks the fact as used.
    EXPECT_DOUBLE_EQ(formula.Eval(KVOLAP::DPoint(KVOLAP::Group{probe.perm.get(), 0, 2})).value,
                     1.25);
    EXPECT_TRUE(calc.is_fact_used(sales->no()));
  }
  // The block above ended the formula, and its destructor gave the fact back. A use left behind
  // would keep the fact counted for good.
  EXPECT_FALSE(calc.is_fact_used(sales->no()));
}

TEST(InternalCalc, CountsFactUse) {
  InternalCalc calc;
  // The result tells whether the fact went from unused to used or back, not whether it is in use.
  // Two uses are added and two removed: counts 1, 2, 1, 0 give true, false, false, true.
  EXPECT_TRUE(calc.count_fact_use(5, true));
  EXPECT_FALSE(calc.count_fact_use(5, true));
  EXPECT_FALSE(calc.count_fact_use(5, false));
  EXPECT_TRUE(calc.is_fact_used(5));
  EXPECT_TRUE(calc.count_fact_use(5, false));
  EXPECT_FALSE(calc.is_fact_used(5));
}

TEST_F(FactsCube, ArgumentsBindFactsAndDimensions) {
  TCubeFact* sales = facts()->AddFormula("Sales", "SUM($self, Amount)");
  TCubeFact* qty = facts()->AddFormula("Qty", "SUM($self, Quantity)");
  InternalCalc& calc = cube->get_calc_context()->internal();
  TCompileResult result;
  // Names are typed only from the references level on.
  EXPECT_TRUE(calc.compile(result, "Nobody + 1", cube.get(), fclSyntax, kCompileRaise));
  ASSERT_TRUE(calc.compile(result, "Sales@Date + Qty", cube.get(), fclCompile, kCompileRaise));
  std::vector<int> arguments;
  // Compiling works on an inactive cube, but binding the arguments needs an active one and raises
  // an error here.
  EXPECT_EQ(error_of([&] {
              InternalCalc::formula_arguments(result.formula.get(), cube.get(), arguments);
            }),
            ERR_C_INACTIVE);
  sales->activate();
  // With Sales active and Qty not, the call returns false and leaves the list empty, so a caller
  // does not see a half-filled one.
  EXPECT_FALSE(InternalCalc::formula_arguments(result.formula.get(), cube.get(), arguments));
  EXPECT_TRUE(arguments.empty());
  qty->activate();
  ASSERT_TRUE(InternalCalc::formula_arguments(result.formula.get(), cube.get(), arguments));
  // Arguments come in the order the formula names them. Facts appear by their number and the
  // dimension Date as a negative one, -3, which keeps the two kinds apart in one list.
  EXPECT_EQ(arguments, (std::vector<int>{sales->no(), -3, qty->no()}));
}

}  // namespace
