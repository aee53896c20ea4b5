// The stack machine: arguments, frames, registers, scopes, raised errors
// and the limits of its stack.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/formula/calc_context.h"
#include "engine/formula/calc_error_value.h"
#include "support/olap_exception.h"
#include "formula_test_host.h"

namespace KVOLAP::testing {
namespace {

// A formula of hand-written code.
CompiledFormulaP hand_made(std::initializer_list<std::pair<CalcOp, int32_t>> instructions, int depth) {
  CompiledFormulaP formula(new CompiledFormula());
  for (const auto& [opcode, operand] : instructions) {
    calc_word_t word;
    // Each pair fills exactly one code word, so an instruction with a trailing data word, such as
    // PUSHC, can't be built with this helper.
    word.ins = {static_cast<uint32_t>(opcode), operand};
    formula->code().push_back(word);
  }
  // The depth is taken as declared and not worked out from the instructions, which lets a test
  // understate it.
  formula->set_max_depth(depth);
  return formula;
}

TEST(CalculatorTest, RaiseEndsTheRunWithTheErrorValue) {
  FormulaFixture fixture;
  EXPECT_EQ(calc_result_code(fixture.run("1 + abort(5) * 2")), 5);
  // Here -1 is the table's value, not a reference number. The sum is 0, and for such an ordinary
  // result calc_result_code reports -1.
  EXPECT_EQ(calc_result_code(fixture.run("x + 1", {-1})), -1) << "an ordinary reference";
  // A raised -1 comes back as plain positive infinity.
  const CompiledFormulaP negative = hand_made({{CalcOp::RAISE, -1}, {CalcOp::RET, 0}}, 1);
  Calculator calculator(negative.get());
  EXPECT_EQ(calculator.engine().execute(*negative, 0), std::numeric_limits<double>::infinity());
  // The engine is ready for the next run.
  EXPECT_FALSE(calculator.engine().running());
}

TEST(CalculatorTest, HostErrorsEndTheRun) {
  FormulaFixture fixture(nullptr);
  // Both locals are value references that the host reads during the run, so an error raised by
  // value_reference surfaces in the result of execute.
  const CompiledFormulaP formula = fixture.compile_facts("x * 2 + y");
  ASSERT_TRUE(formula);
  TableCalculator calculator(formula.get(), {3, 4});
  calculator.set_argument(0, -1, 'V');  // the host raises 7 for it
  calculator.set_argument(1, 1, 'V');
  EXPECT_EQ(calc_result_code(calculator.engine().execute(*formula, 0)), 7);
  // Only x is bound again; y keeps reference 1 across the failed run, giving 3 * 2 + 4 = 10.
  calculator.set_argument(0, 0, 'V');
  EXPECT_EQ(calculator.engine().execute(*formula, 0), 10);
}

TEST(CalculatorTest, BadOpcodeThrows) {
  // The leading NOP shows that the engine steps normally until it meets the unknown opcode.
  const CompiledFormulaP formula = hand_made({{CalcOp::NOP, 0}, {static_cast<CalcOp>(41), 0}}, 1);
  Calculator calculator(formula.get());
  try {
    calculator.engine().execute(*formula, 0);
    FAIL() << "no exception";
  } catch (const bad_operation& e) {
    EXPECT_EQ(e.code(), 0x100002);
    EXPECT_STREQ(e.what(), "Internal error: bad calculator opcode '41'");
  }
  // The exception leaves execute midway, yet the engine must not stay marked as running.
  EXPECT_FALSE(calculator.engine().running());
}

TEST(CalculatorTest, StackNeverOverflowsSilently) {
  // Code that pushes more than its declared depth is stopped at the stack's end.
  const CompiledFormulaP formula =
      hand_made({{CalcOp::IPUSHC, 1}, {CalcOp::IPUSHC, 2}, {CalcOp::IPUSHC, 3}, {CalcOp::RET, 0}}, 1);
  Calculator calculator(formula.get());
  EXPECT_THROW(calculator.engine().execute(*formula, 0), internal_error);

  // Generated code sizes the stack for deep expressions and nested lambdas.
  std::string text = "x";
  // Nesting to the right keeps one pending left operand on the stack per level, so the depth grows
  // with i. The result adds 301 copies of x, each 1.
  for (int i = 0; i < 300; ++i) text = "(x + " + text + ")";
  FormulaFixture fixture;
  EXPECT_EQ(fixture.run(text, {1}), 301);
}

TEST(CalculatorTest, DeepNestingAsFarAsTheParserGoes) {
  // Odd counts make the unary operators visible in the result: 9001 minus signs turn 3 into -3,
  // while an even number would give back 3. In the same way, an odd run of "not" over a nonzero
  // value ends at 0.
  const struct {
    const char* op;
    int count;
    double expected;
  } cases[] = {{"-", 9001, -3}, {"not ", 9001, 0}, {"+", 9000, 3}};
  for (const auto& c : cases) {
    std::string text;
    for (int i = 0; i < c.count; ++i) text += c.op;
    FormulaFixture fixture;
    EXPECT_EQ(fixture.run(text + "x", {3}), c.expected) << c.op;
  }
}

TEST(CalculatorTest, SetArgumentChecks) {
  FormulaFixture fixture;
  const CompiledFormulaP formula = fixture.compile("d(s, v) = Dim(s) + v");
  ASSERT_TRUE(formula) << fixture.error();
  ASSERT_EQ(formula->signature(), "vSv");
  TableCalculator calculator(formula.get(), {0.5});
  // The parameters are a scope and a number, so kind V is refused for the first and S for the
  // second. Index 2 is one past the last parameter and has its own code, 65; the other cases share
  // 66.
  const struct {
    unsigned index;
    char kind;
    const char* message;
  } cases[] = {
      {2, 'V', "parameter number is out of range"},
      {0, 'V', "argument type doesn't match formula parameter type"},
      {1, 'S', "argument type doesn't match formula parameter type"},
      {0, 'x', "invalid argument type"},
  };
  for (const auto& c : cases) {
    try {
      calculator.set_argument(c.index, 0, c.kind);
      ADD_FAILURE() << c.message;
    } catch (const calc_error& e) {
      EXPECT_EQ(e.error(), c.index == 2 ? 65 : 66);
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // The rejected calls above must not spoil the calculator. Scope 3 reaches Dim as it is: had
  // scope_argument resolved it, the host would have added 10.
  calculator.set_argument(0, 3, 'S');
  calculator.set_argument(1, 0, 'V');  // resolved now: 0.5
  EXPECT_EQ(calculator.engine().execute(*formula, 0), 3.5);
}

TEST(CalculatorTest, IntegerParameterOfANonIntegerValue) {
  FormulaFixture fixture;
  const CompiledFormulaP formula = fixture.compile("I(n)");
  ASSERT_TRUE(formula);
  ASSERT_EQ(formula->signature(), "vi");
  TableCalculator calculator(formula.get(), {7.9, std::nan("")});
  calculator.set_argument(0, 0, 'V');
  // The fraction of 7.9 is dropped, not rounded to 8.
  EXPECT_EQ(calculator.engine().execute(*formula, 0), 7);
  // NaN has no integer value. Binding it doesn't throw; the failure is reported as the result of
  // the next run.
  calculator.set_argument(0, 1, 'V');
  EXPECT_EQ(calc_result_code(calculator.engine().execute(*formula, 0)), kCalcMathError);
  calculator.set_argument(0, 0, 'V');
  EXPECT_EQ(calculator.engine().execute(*formula, 0), 7);
  // A good value set over a bad one replaces it.
  calculator.set_argument(0, 1, 'V');
  calculator.set_argument(0, 0, 'V');
  EXPECT_EQ(calculator.engine().execute(*formula, 0), 7);
}

TEST(CalculatorTest, BaseClassResolvesNoReferencesOrScopes) {
  FormulaFixture fixture;
  const CompiledFormulaP formula = fixture.compile_facts("x + 1");
  ASSERT_TRUE(formula);
  Calculator calculator(formula.get());
  try {
    // The expected exception may come from either call, so both stand inside the try; the test
    // fixes only its code and message.
    calculator.set_argument(0, 0, 'V');
    calculator.engine().execute(*formula, 0);
    FAIL() << "no exception";
  } catch (const calc_error& e) {
    EXPECT_EQ(e.error(), 67);
    EXPECT_STREQ(e.what(), "value references are not supported");
  }
  EXPECT_THROW(calculator.scope_argument(0), calc_error);
}

TEST(CalculatorTest, ScopesAndSubscripts) {
  FormulaFixture fixture;
  // The value at the parent scope, then the scope is back for the second read.
  EXPECT_EQ(fixture.run("x @ $parent + x", {1}, 5), 4001 + 5001);
  // The subscript becomes the argument of $parent: scope 5 less 3 is 2, so the first read gives 1
  // + 2000. The second read is back at scope 5.
  EXPECT_EQ(fixture.run("x @ $parent[3] + x", {1}, 5), 2001 + 5001);
  // $self returns reference number 0, not a value. The host then reads it at scope 2 as 1 + 2000.
  EXPECT_EQ(fixture.run("$self", {1}, 2), 2001);
  // A subscript is pending for its own read only.
  const CompiledFormulaP formula = fixture.compile_facts("x[2] + x");
  ASSERT_TRUE(formula);
  TableCalculator calculator(formula.get(), {1});
  calculator.set_argument(0, 0, 'V');
  EXPECT_EQ(calculator.engine().execute(*formula, 0), 201 + 1);
  // The first read finds the subscript and adds 100 * 2. It must be gone by the second, or that
  // read would give 201 as well.
  EXPECT_EQ(calculator.subscript_seen(), (std::vector<bool>{true, false}));
}

TEST(CalculatorTest, ScopeSubscriptIsResolvedAndCleared) {
  FormulaFixture fixture;
  CompiledFormulaP formula = fixture.compile("f(d, x) = Dim(d[2]) + x");
  ASSERT_TRUE(formula) << fixture.error();
  ASSERT_EQ(formula->signature(), "vSv");
  // The subscript 2 is moved to register 1 before DEREF S, because the host's scope_argument looks
  // for it there. CVTIFLT then turns Dim's integer into a double for ADD.
  EXPECT_EQ(disassemble(*formula), "PUSHP 0; IPUSHC 2; POPR 1; DEREF S; EXTCALL 1; CVTIFLT; PUSHP 1; ADD; RET");
  TableCalculator calculator(formula.get(), {0.5});
  calculator.set_argument(0, 4, 'S');
  calculator.set_argument(1, 0, 'V');
  // The host resolves scope 4 with subscript 2 to 16, and x adds 0.5.
  EXPECT_EQ(calculator.engine().execute(*formula, 0), 4 + 10 + 2 + 0.5);
}

TEST(CalculatorTest, LambdasRunInsideTheCallersRun) {
  CalcContextP context(new CalcContext());
  FormulaFixture fixture(context.get());
  // Twice goes into the context first, because the body of Quad calls it by name when it is
  // compiled.
  context->insert_lambda(fixture.compile("Twice(x) = 2 * x"));
  // The last term adds nothing to the value but forces another call after the nested ones have
  // returned.
  context->insert_lambda(fixture.compile("Quad(x) = Twice(Twice(x)) + 0 * Twice(1)"));
  const CompiledFormulaP formula = fixture.compile_facts("Quad(y) + Twice(y)");
  ASSERT_TRUE(formula) << fixture.error();
  // The prefix shows that y is pushed as a value and the lambda is entered through CALL, not
  // through EXTCALL as native functions are.
  EXPECT_EQ(disassemble(*formula).substr(0, 18), "PUSHPVAL 0; CALL 1");
  TableCalculator calculator(formula.get(), {3});
  calculator.set_argument(0, 0, 'V');
  EXPECT_EQ(calculator.engine().execute(*formula, 0), 12 + 6);
}

// The formula apply runs. This is a borrowed pointer: the test that sets it owns the formula and
// must keep it alive during the run.
CompiledFormula* applied = nullptr;

void apply(_calc_val_t& result, CalcEngine& engine) {
  // The formula runs on the engine that is already executing and takes Apply's argument as its
  // own.
  result = applied->call(engine);
}

TEST(CalculatorTest, NativeFunctionCallsAFormula) {
  CalcContextP context(new CalcContext());
  FormulaFixture fixture(context.get());
  const CompiledFormulaP twice = fixture.compile("Twice(x) = x + x");
  ASSERT_TRUE(twice);
  applied = twice.get();
  const CalcCallableP proxy(new CalcFnProxy(apply, "vv", 0));
  context->insert_callable("Apply", proxy.get());
  // The inner run returns to the outer one with its scope and frame intact.
  // It runs on the outer stack: the code after the call leaves it room.
  const CompiledFormulaP formula = fixture.compile_facts("Apply(y) + (x @ $parent + (x + (x + x)))");
  ASSERT_TRUE(formula) << fixture.error();
  TableCalculator calculator(formula.get(), {3, 5});
  // Parameters are numbered in order of appearance, so y is 0 and x is 1. Here y reads 5 from the
  // table and x reads 3.
  calculator.set_argument(0, 1, 'V');
  calculator.set_argument(1, 0, 'V');
  // Values read at scope 2 carry 2000.
  EXPECT_EQ(calculator.engine().execute(*formula, 2), 2 * 2005 + 1003 + 3 * 2003);
  calculator.set_argument(0, 1, 'V');
  calculator.set_argument(1, 0, 'V');
  // At scope 1 the parent is scope 0, where x reads as the bare 3.
  EXPECT_EQ(calculator.engine().execute(*formula, 1), 2 * 1005 + 3 + 3 * 1003);
}

TEST(CalculatorTest, FormulaWithoutParameters) {
  FormulaFixture fixture;
  const CompiledFormulaP formula = fixture.compile("sqrt(16) + abs(-1)");
  ASSERT_TRUE(formula);
  Calculator calculator(formula.get());
  EXPECT_EQ(calculator.engine().execute(*formula, 0), 5);
  // A second run gives the same result, so nothing left from the first one leaks into it.
  EXPECT_EQ(calculator.engine().execute(*formula, 0), 5);
}

}  // namespace
}  // namespace KVOLAP::testing
