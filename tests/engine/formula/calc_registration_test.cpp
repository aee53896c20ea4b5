/*
 * Checks how tables of functions and constants turn into names that formulas can use. Rows are
 * registered in a context and in its __magic__ namespace, then a formula compiled against that
 * context is run on a Calculator. A definition that can't be parsed must already fail at
 * registration, before any formula uses it.
 */
#include "engine/formula/calc_registration.h"

#include <gtest/gtest.h>

#include "engine/formula/calc_compiler.h"
#include "engine/formula/calculator.h"
#include "support/olap_exception.h"

namespace KVOLAP {
namespace {

void scope_number(_calc_val_t& result, CalcEngine& engine) {
  result = calc_int(engine.arguments()[0].i);
}
void current_scope(_calc_val_t& result, CalcEngine& engine) {
  result = calc_int(engine.reg(0).i);
}

TEST(CalcRegistrationTest, FunctionsAliasesAndDefinitions) {
  CalcContextP context(new CalcContext());
  CalcContextP magic(new CalcContext());
  context->add_namespace("__magic__", magic.get());
  const calc_function_row globals[] = {
      {"$here", "S", current_scope},
      {"$now", "$here", nullptr},
      {nullptr, nullptr, nullptr},
  };
  register_cube_functions(*magic, globals);
  // The filled columns decide the kind of row: a routine makes a native function, a second name
  // without a routine makes an alias, and a first column alone is a definition to compile.
  const calc_function_row functions[] = {
      {"__dn__", "iS", scope_number},
      {"Twice(x) = 2 * x", nullptr, nullptr},
      {"Double", "Twice", nullptr},
      {"IsSame(a, b) = __dn__(a) == __dn__(b)", nullptr, nullptr},
      {"Here() = __dn__($now)", nullptr, nullptr},
      {nullptr, nullptr, nullptr},
  };
  register_cube_functions(*context, functions);
  const calc_constant_row constants[] = {{"Half", 0.5}, {nullptr, 0}};
  register_cube_constants(*context, constants);

  EXPECT_EQ(magic->find_callable("$now"), magic->find_callable("$here"));
  EXPECT_EQ(context->find_callable("Double"), context->find_callable("Twice"));
  // Both parameters become scopes (S) because the body passes them to __dn__, which takes an S.
  EXPECT_EQ(context->find_callable("IsSame")->signature(), "vSS");

  CalcCompiler compiler(context.get(), nullptr);
  const CompiledFormulaP formula = compiler.compile("Double(#Half) + Here() + IsSame($here, $now)");
  ASSERT_TRUE(formula) << compiler.code();
  Calculator calculator(formula.get());
  // At scope 4, Double(0.5) gives 1, Here() gives 4 and the comparison of equal scopes gives 1.
  EXPECT_EQ(calculator.engine().execute(*formula, 4), 1 + 4 + 1);
}

TEST(CalcRegistrationTest, BadDefinitionIsAContextError) {
  CalcContextP context(new CalcContext());
  const calc_function_row functions[] = {{"Broken(x) = x +", nullptr, nullptr}, {nullptr, nullptr, nullptr}};
  try {
    register_cube_functions(*context, functions);
    FAIL() << "no error";
  } catch (const context_error& e) {
    EXPECT_EQ(e.error(), 53);
  }
}

}  // namespace
}  // namespace KVOLAP
