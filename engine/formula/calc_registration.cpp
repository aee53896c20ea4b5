/*
 * Fills a calculation context from row tables, telling the kind of a function row by which of its
 * columns are null. Definitions share one compiler that works on the context being filled, so each
 * sees what earlier rows put there.
 */
#include "engine/formula/calc_registration.h"

#include <memory>

#include "engine/formula/calc_compiler.h"

namespace KVOLAP {

void register_cube_functions(CalcContext& context, const calc_function_row* table) {
  std::unique_ptr<CalcCompiler> compiler;  // made on the first definition
  for (const calc_function_row* row = table; row->text; ++row) {
    if (row->routine) {
      // The counted pointer holds the new proxy during the insertion and drops this reference
      // afterwards, even on a throw.
      const CalcCallableP function(new CalcFnProxy(row->routine, row->second, 0));
      context.insert_callable(row->text, function.get());
    } else if (row->second) {
      context.add_alias(row->second, row->text);
    } else {
      if (!compiler) compiler = std::make_unique<CalcCompiler>(&context, &context);
      context.insert_lambda(compiler->compile(row->text));
    }
  }
}

void register_cube_constants(CalcContext& context, const calc_constant_row* table) {
  for (const calc_constant_row* row = table; row->name; ++row) context.add_constant(row->name, row->value);
}

}  // namespace KVOLAP
