/*
 * Ties one compiled formula to an engine whose stack is sized for it. set_argument writes the
 * arguments of the next run straight into the bottom cells of that stack, after checking the kind
 * against the declared parameter type; the virtual value_reference supplies the number when a
 * parameter wants a value.
 */
#include "engine/formula/calculator.h"

#include "support/olap_exception.h"

namespace KVOLAP {

namespace {

size_t stack_cells(const CompiledFormula& formula) {
  // Room for the parameters, the code's own depth and the outermost frame record.
  return static_cast<size_t>(formula.max_depth()) + formula.mandatory() + 1;
}

}  // namespace

Calculator::Calculator(CompiledFormula* formula)
    : formula_(formula), engine_(*this, stack_cells(*formula)) {}

Calculator::~Calculator() = default;

int Calculator::scope_argument(int) {
  throw calc_error(68, "scopes are not supported");
}

double Calculator::value_reference(int) {
  throw calc_error(67, "value references are not supported");
}

void Calculator::set_argument(unsigned index, int value, char kind) {
  if (index >= formula_->mandatory()) throw calc_error(65, "parameter number is out of range");
  const char type = formula_->argument_type(index);
  _calc_val_t& cell = engine_.base_[index];
  if (kind == 'S') {
    if (type != 'S') throw calc_error(66, "argument type doesn't match formula parameter type");
    cell = calc_int(value);
  } else if (kind == 'V') {
    if (type == 'V') {
      cell = calc_int(value);
    } else if (type == 'i') {
      // If this throws, the cell keeps its former content.
      const double number = value_reference(value);
      int32_t integer = 0;
      if (calc_to_int(number, integer)) {
        // Only an error left by this same parameter is cleared: when argument 0 failed and
        // argument 1 converts, the error of 0 still ends the run.
        if (engine_.pending_index_ == index) engine_.pending_ = 0;
      } else {
        // The next run ends with the error instead of reading a wrong integer.
        engine_.pending_ = calc_conversion_error(number);
        engine_.pending_index_ = index;
      }
      // The number is truncated, so 2.9 is stored as 2; after a failed conversion the cell holds
      // 0.
      cell = calc_int(integer);
    } else if (type == 'v') {
      cell = calc_double(value_reference(value));
    } else {
      throw calc_error(66, "argument type doesn't match formula parameter type");
    }
  } else {
    throw calc_error(66, "invalid argument type");
  }
}

}  // namespace KVOLAP
