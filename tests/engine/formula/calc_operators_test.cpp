// Every operator gives the same result folded at compile time and computed
// by the stack machine.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/formula/calc_error_value.h"
#include "formula_test_host.h"

namespace KVOLAP::testing {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A NaN is unequal even to itself, so an expected NaN is compared by its class or error code
// instead of its value.
void expect_result(double expected, double actual, const std::string& what) {
  if (std::isnan(expected)) {
    EXPECT_EQ(calc_result_code(expected), calc_result_code(actual)) << what << " gave " << actual;
  } else {
    EXPECT_TRUE(same_value(expected, actual)) << what << " gave " << actual << ", want " << expected;
  }
}

// Formulas have no literal for NaN or infinity, so these are written as divisions that fold to
// them. The parentheses keep the sign with its number, as in (-7) div 2, and 17 significant digits
// are enough to restore a double exactly.
std::string text_of(double value) {
  if (std::isnan(value)) return "(0/0)";
  if (std::isinf(value)) return value > 0 ? "(1/0)" : "(-1/0)";
  // The longest output of this format is 24 characters, so 32 bytes also hold the parentheses and
  // the closing NUL.
  char text[32];
  std::snprintf(text, sizeof text, "(%.17g)", value);
  return text;
}

struct binary_case {
  double a;
  const char* op;
  double b;
  double expected;
};

// The double rules differ from C in places. div rounds down, so -7 div 2 is -4, while mod keeps
// the sign of the left side and gives -1. A NaN counts as equal to and less than 1. "or" and "and"
// return an operand, so 5 or 3 is 5. Percent forms scale by a hundredth: 200 +% 10 is 200 + 20.
TEST(CalcOperatorsTest, DoubleOperatorsFoldAndRunAlike) {
  const binary_case cases[] = {
      {7, "+", 2, 9},         {7, "-", 2, 5},          {7, "*", 2, 14},
      {7, "/", 2, 3.5},       {1, "/", 0, kInf},       {0, "/", 0, kNaN},
      {7, "div", 2, 3},       {-7, "div", 2, -4},      {7, "mod", 2, 1},
      {-7, "mod", 2, -1},     {2, "^", 10, 1024},      {200, "+%", 10, 220},
      {200, "-%", 10, 180},   {200, "*%", 10, 20},     {50, "/%", 200, 25},
      {1, "==", 1, 1},        {1, "==", 2, 0},         {kNaN, "==", 1, 1},
      {kNaN, "!=", 1, 0},     {1, "!=", 2, 1},         {1, "<", 2, 1},
      {2, "<", 1, 0},         {kNaN, "<", 1, 1},       {2, ">", 1, 1},
      {1, ">", 2, 0},         {1, "<=", 1, 1},         {2, "<=", 1, 0},
      {1, ">=", 1, 1},        {1, ">=", 2, 0},         {5, "or", 3, 5},
      {0, "or", 3, 3},        {2, "and", 3, 3},        {0, "and", 3, 0},
      {kNaN, "and", 3, kNaN}, {1, "xor", 0, 1},        {1, "xor", 2, 0},
      {1, "eqv", 2, 1},       {0, "eqv", 2, 0},
  };
  for (const binary_case& c : cases) {
    const std::string folded = text_of(c.a) + " " + c.op + " " + text_of(c.b);
    FormulaFixture fixture;
    const CompiledFormulaP formula = fixture.compile(folded);
    ASSERT_TRUE(formula) << folded << ": " << fixture.error();
    // A folded program is the push with its constant, two cells, and a return. More cells would
    // mean that the operator is left for run time and the folding is not tested.
    EXPECT_EQ(formula->code().size(), 3u) << folded << " is not folded: " << disassemble(*formula);
    expect_result(c.expected, fixture.run(folded), folded);
    // Variables cannot be folded, so the same operator now runs on the stack machine, with a bound
    // to x and b to y.
    const std::string computed = std::string("x ") + c.op + " y";
    expect_result(c.expected, fixture.run(computed, {c.a, c.b}), computed + " at " + folded);
  }
}

// A NaN counts as false, so "not" turns it into 1 and "if" takes the last branch. The doubled
// "not" has to select the same branch as the bare condition.
TEST(CalcOperatorsTest, UnaryOperatorsAndConditions) {
  const struct {
    const char* text;
    double x;
    double expected;
  } cases[] = {
      {"-x", 3, -3},           {"+x", 3, 3},           {"not x", 0, 1},
      {"not x", 2, 0},         {"not x", kNaN, 1},     {"if(x, 1, 2)", kNaN, 2},
      {"if(x, 1, 2)", 5, 1},   {"if(not x, 1, 2)", 5, 2}, {"if(not not x, 1, 2)", 5, 1},
  };
  for (const auto& c : cases) {
    FormulaFixture fixture;
    expect_result(c.expected, fixture.run(c.text, {c.x}), c.text);
  }
}

TEST(CalcOperatorsTest, IntegerOperatorsFoldAndRunAlike) {
  const struct {
    int a;
    const char* op;
    int b;
    double expected;
  } cases[] = {
      {7, "+", 2, 9},        {7, "-", 9, -2},      {7, "*", 3, 21},      {7, "div", 2, 3},
      {-7, "div", 2, -3},    {7, "/", 2, 3},       {-7, "mod", 2, -1},   {7, "mod", -1, 0},
      {INT_MIN, "mod", -1, 0}, {INT_MAX, "+", 1, INT_MIN}, {1, "<", 2, 1}, {2, "<=", 1, 0},
      {3, "==", 3, 1},       {3, "!=", 3, 0},      {0, "or", 4, 4},      {1, "xor", 1, 0},
  };
  for (const auto& c : cases) {
    const std::string a = "(" + std::to_string(c.a) + ")";
    const std::string b = "(" + std::to_string(c.b) + ")";
    // INT_MIN has no literal: it is folded from a subtraction.
    const std::string a_text = c.a == INT_MIN ? "(-2147483647 - 1)" : a;
    const std::string folded = "I(" + a_text + " " + c.op + " " + b + ")";
    FormulaFixture fixture;
    expect_result(c.expected, fixture.run(folded), folded);
    const std::string computed = std::string("I(x ") + c.op + " y)";
    // A double holds each int exactly, so the operands reach the conversion inside the formula
    // unchanged.
    expect_result(c.expected, fixture.run(computed, {double(c.a), double(c.b)}), computed + " at " + folded);
  }
}

// INT_MIN div -1 would be 2147483648, one more than an int can hold, so it is reported like a
// division by zero. The constant rows must still compile: the error is the result of the
// calculation, not of the compiler.
TEST(CalcOperatorsTest, IntegerDivisionErrorsAreCalculationErrors) {
  const struct {
    const char* text;
    std::vector<double> values;
  } cases[] = {
      {"I(7 div 0)", {}},
      {"I(7 mod 0)", {}},
      {"I(7 / 0)", {}},
      {"I((-2147483647 - 1) div -1)", {}},
      {"I(x div y)", {7, 0}},
      {"I(x mod y)", {7, 0}},
      {"I(x div y)", {double(INT_MIN), -1}},
      {"round(x, 1 div 0)", {2.5}},
  };
  for (const auto& c : cases) {
    FormulaFixture fixture;
    EXPECT_EQ(calc_result_code(fixture.run(c.text, c.values)), kCalcRangeError) << c.text;
  }
}

// The fraction is cut off before the range is checked. 2147483647.9 therefore becomes the largest
// int, while 2147483648.0 is out of range. An error value keeps its own code, here 5, where a
// plain NaN becomes a math error.
TEST(CalcOperatorsTest, FloatToIntConversionIsChecked) {
  const struct {
    double x;
    int code;  // -1: the truncated value
    double expected;
  } cases[] = {
      {-2.7, -1, -2},
      {2147483647.9, -1, 2147483647},
      {-2147483648.9, -1, -2147483648.0},
      {2147483648.0, kCalcRangeError, 0},
      {1e10, kCalcRangeError, 0},
      {kInf, kCalcRangeError, 0},
      {-kInf, kCalcRangeError, 0},
      {kNaN, kCalcMathError, 0},
      {calc_error_value(5), 5, 0},
  };
  for (const auto& c : cases) {
    FormulaFixture fixture;
    const double result = fixture.run("I(x)", {c.x});
    if (c.code < 0) {
      EXPECT_EQ(result, c.expected) << c.x;
    } else {
      EXPECT_EQ(calc_result_code(result), c.code) << c.x;
    }
  }
}

// These operators have no integer instruction and work just when both sides are constants and the
// result fits. 7 /% 2 gives 300, not 350, because 7 / 2 is cut to 3 before the factor 100. 2 ^ 40
// is too large for an int, and x is unknown when compiling, so both are refused.
TEST(CalcOperatorsTest, IntegerPercentAndPowerFoldOnlyInRange) {
  FormulaFixture fixture;
  EXPECT_EQ(fixture.run("I(1 +% 2)"), 1);
  EXPECT_EQ(fixture.run("I(3 ^ 4)"), 81);
  EXPECT_EQ(fixture.run("I(7 /% 2)"), 300);
  EXPECT_FALSE(fixture.compile("I(2 ^ 40)"));
  EXPECT_EQ(fixture.error(), "34 the operation is not supported for integer operands");
  EXPECT_FALSE(fixture.compile("I(x +% 2)"));
  EXPECT_EQ(fixture.error(), "34 the operation is not supported for integer operands");
}

}  // namespace
}  // namespace KVOLAP::testing
