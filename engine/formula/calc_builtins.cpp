/*
 * Supplies the routines behind the formula language's built-in functions and the shared context
 * that names them. Each routine reads its arguments from the engine's frame and writes result.v;
 * the table pairs it with the signature that fixes the arguments' types and number.
 * builtins_context() wraps the rows in CalcFnProxy objects on first use and keeps the context
 * until release_builtins lets it go.
 */
#include "engine/formula/calc_builtins.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/formula/calc_engine.h"
#include "engine/formula/calc_error_value.h"
#include "engine/formula/calc_fn_proxy.h"
#include "engine/formula/env_singleton.h"

namespace KVOLAP {

namespace {

double arg(const CalcEngine& engine, int k) {
  return engine.arguments()[k].v;
}

void builtin_abs(_calc_val_t& result, CalcEngine& engine) {
  result.v = std::fabs(arg(engine, 0));
}

void builtin_ceil(_calc_val_t& result, CalcEngine& engine) {
  result.v = std::ceil(arg(engine, 0));
}

void builtin_floor(_calc_val_t& result, CalcEngine& engine) {
  result.v = std::floor(arg(engine, 0));
}

// A NaN on either side always replaces the current result, so a NaN wins
// only when it is the last argument or follows nothing that replaces it.
template <bool Greater>
void builtin_extremum(_calc_val_t& result, CalcEngine& engine) {
  double current = arg(engine, 0);
  for (int k = 1, n = engine.argument_count(); k < n; ++k) {
    const double next = arg(engine, k);
    if ((Greater ? next > current : next < current) || std::isnan(next) || std::isnan(current))
      current = next;
  }
  result.v = current;
}

double round_half_away(double y) {
  return y >= 0 ? std::floor(y + 0.5) : std::ceil(y - 0.5);
}

void builtin_round(_calc_val_t& result, CalcEngine& engine) {
  const double x = arg(engine, 0);
  // The integer member is the right one here because the signature "vv|i" types the optional
  // argument as 'i'.
  const int digits = engine.argument_count() > 1 ? engine.arguments()[1].i : 0;
  // The scale stops growing once it overflows: rounding a double to more
  // than its own digits leaves it unchanged, to fewer than none gives 0.
  double scale = 1;
  for (long k = std::labs(digits); k > 0 && std::isfinite(scale); --k) scale *= 10;
  if (digits >= 0) {
    // For round(1.25, 1) the scale is 10, 12.5 becomes 13 and the result is 1.3. If the product is
    // not finite, x comes back unchanged.
    const double scaled = x * scale;
    result.v = std::isfinite(scaled) ? round_half_away(scaled) / scale : x;
  } else {
    result.v = std::isfinite(scale) || !std::isfinite(x) ? round_half_away(x / scale) * scale : 0.0;
  }
}

void builtin_sign(_calc_val_t& result, CalcEngine& engine) {
  const double x = arg(engine, 0);
  result.v = x > 0 ? 1 : x < 0 ? -1 : 0;
}

void builtin_sqrt(_calc_val_t& result, CalcEngine& engine) {
  // sqrt does not reset errno, so an ERANGE left by an earlier call would pick the wrong error
  // below.
  errno = 0;
  result.v = std::sqrt(arg(engine, 0));
  if (!std::isfinite(result.v)) engine.raise(errno == ERANGE ? kCalcRangeError : kCalcMathError);
}

struct builtin_row {
  const char* name;
  const char* signature;
  short count;
  CalcFnProxy::routine_t routine;
};

// The -1 lifts the limit for max and min to 65535 arguments, which declare accepts only because
// "|v" gives the extra ones a type.
constexpr builtin_row kBuiltins[] = {
    {"abs", "vv", 0, builtin_abs},
    {"ceil", "vv", 0, builtin_ceil},
    {"floor", "vv", 0, builtin_floor},
    {"max", "vvv|v", -1, builtin_extremum<true>},
    {"min", "vvv|v", -1, builtin_extremum<false>},
    {"round", "vv|i", 0, builtin_round},
    {"sign", "vv", 0, builtin_sign},
    {"sqrt", "vv", 0, builtin_sqrt},
};

CalcContext* builtins = nullptr;  // owned by the keeper's object

void release_builtins(void* context) {
  static_cast<CalcContext*>(context)->decrement();
  // Cleared so that a later builtins_context() builds a new context instead of returning the
  // released one.
  builtins = nullptr;
}

}  // namespace

CalcContext& builtins_context() {
  if (!builtins) {
    CalcContextP context(new CalcContext());
    for (const builtin_row& row : kBuiltins) {
      const CalcCallableP function(new CalcFnProxy(row.routine, row.signature, row.count));
      context->insert_callable(row.name, function.get());
    }
    context->add_constant("pi", 3.141592653589793);
    // This reference belongs to the DOH object; it outlives the local smart pointer and is given
    // up in release_builtins.
    context->increment();
    doh_init();
    env::register_object(doh_new_void(context.get(), release_builtins));
    builtins = context.get();
  }
  return *builtins;
}

}  // namespace KVOLAP
