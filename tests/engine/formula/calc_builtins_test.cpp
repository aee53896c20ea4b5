/*
 * Runs the built-in functions through whole formulas and checks their results, their errors and
 * their declared argument counts. Each row of the first test gets a new fixture, with the listed
 * values supplied for the formula's variables.
 */
#include "engine/formula/calc_builtins.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/formula/calc_error_value.h"
#include "formula_test_host.h"

namespace KVOLAP::testing {
namespace {

TEST(CalcBuiltinsTest, Functions) {
  const double nan = std::nan("");
  const struct {
    const char* text;
    std::vector<double> values;
    double expected;  // NaN: any NaN without a code
  } cases[] = {
      {"abs(-2.5)", {}, 2.5},
      {"ceil(x)", {1.2}, 2},
      {"floor(x)", {-1.2}, -2},
      {"round(2.5)", {}, 3},
      {"round(x)", {-2.5}, -3},
      {"round(1234.5678, 2)", {}, 1234.57},
      {"round(1250, -2)", {}, 1300},
      {"round(x, 400)", {1.5}, 1.5},
      {"round(x, -400)", {5}, 0},
      {"round(x, 10)", {1e300}, 1e300},
      {"max(1, 3, 2)", {}, 3},
      {"max(1, x)", {nan}, nan},
      {"max(x, 1)", {nan}, 1},
      {"min(5, x, 2)", {nan}, 2},
      {"min(5, 2, x)", {nan}, nan},
      {"sign(x)", {-0.0}, 0},
      {"sign(x)", {nan}, 0},
      {"sign(-3)", {}, -1},
      {"sqrt(16)", {}, 4},
      {"#pi", {}, 3.141592653589793},
  };
  for (const auto& c : cases) {
    FormulaFixture fixture;
    const double result = fixture.run(c.text, c.values);
    if (std::isnan(c.expected)) {
      EXPECT_EQ(calc_result_code(result), -3) << c.text;
    } else {
      EXPECT_EQ(result, c.expected) << c.text;
    }
  }
}

TEST(CalcBuiltinsTest, SquareRootErrorsEndTheRun) {
  // One fixture serves all three runs, so an error in one must not affect the next.
  FormulaFixture fixture;
  EXPECT_EQ(calc_result_code(fixture.run("sqrt(-4) + 1")), kCalcMathError);
  EXPECT_EQ(calc_result_code(fixture.run("sqrt(x)", {std::nan("")})), kCalcMathError);
  EXPECT_EQ(calc_result_code(fixture.run("sqrt(1 / 0)")), kCalcMathError);
}

TEST(CalcBuiltinsTest, SignaturesOfTheContext) {
  const struct {
    const char* name;
    unsigned mandatory;
    unsigned maximum;
  } cases[] = {{"abs", 1, 1}, {"max", 2, 65535}, {"min", 2, 65535}, {"round", 1, 2}, {"sqrt", 1, 1}};
  for (const auto& c : cases) {
    const CalcCallable* callable = builtins_context().find_callable(c.name);
    ASSERT_TRUE(callable) << c.name;
    EXPECT_EQ(callable->mandatory(), c.mandatory) << c.name;
    EXPECT_EQ(callable->maximum(), c.maximum) << c.name;
  }
  // Arguments are counted from 0, so this is the optional number of digits.
  EXPECT_EQ(builtins_context().find_callable("round")->argument_type(1), 'i');
}

}  // namespace
}  // namespace KVOLAP::testing
