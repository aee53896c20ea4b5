// Filling a calculation context from tables: the cube's functions, global
// names and constants are registered this way.
//
// A function table is a list of rows ended by a row with a null text:
//   {text, signature, routine}  a native function named text;
//   {text, existing, null}      text becomes another name of the callable
//                               named existing (registered before it);
//   {text, null, null}          text is a function definition such as
//                               "Twice(x) = 2 * x", compiled in the context
//                               (its "__magic__" namespace gives the "$"
//                               names) and stored under its own name.
// Rows are registered in order, so a row may use only names of rows above it.
// Failures throw the context's errors; a definition that does not compile
// gives context_error 53.
#pragma once

#include "engine/formula/calc_context.h"
#include "engine/formula/calc_fn_proxy.h"

namespace KVOLAP {

struct calc_function_row {
  const char* text;
  const char* second;
  CalcFnProxy::routine_t routine;
};

struct calc_constant_row {
  const char* name;  // null ends the table
  double value;
};

void register_cube_functions(CalcContext& context, const calc_function_row* table);
void register_cube_constants(CalcContext& context, const calc_constant_row* table);

}  // namespace KVOLAP
