// KVOLAP::CalcEngine: the run state of the formula stack machine.
//
// Owned by a Calculator, which it asks to resolve value references and
// scopes. It owns a cell stack allocated once with the calculator; every push
// is checked against its end, so a stack too small for the code throws
// instead of writing past it. Register 0 holds the current scope, register 1
// a pending subscript. One run at a time per engine, except that a native
// function may run a formula inside the run that called it.
#pragma once

#include <cstddef>
#include <memory>

#include "engine/formula/calc_opcode.h"
#include "engine/formula/calc_val.h"

namespace KVOLAP {

class Calculator;
class CompiledFormula;

// The calculation code for a double that does not convert to an integer: an
// error value keeps its own code, another NaN is a math error, an infinity or
// a value out of range a range error.
int calc_conversion_error(double value);

class CalcEngine {
 public:
  CalcEngine(Calculator& calculator, size_t cells);
  CalcEngine(const CalcEngine&) = delete;
  CalcEngine& operator=(const CalcEngine&) = delete;

  // Runs the formula with the scope in register 0 and returns its result, or
  // the error value of a raised calculation error. A top-level run takes its
  // arguments from the first cells (Calculator::set_argument); called while
  // another run is active (a native function calling a formula) it takes the
  // arguments of the current frame and leaves the caller's state as it was.
  // Exceptions leave the engine idle.
  double execute(const CompiledFormula& formula, int scope);

  // Ends the current run: its result becomes +infinity for a negative code,
  // else the error value of the code.
  void raise(int code);

  Calculator& calculator() const { return calculator_; }
  bool running() const { return ip_ != nullptr; }

  // Arguments of a native call: the cells from the frame pointer to the top.
  const _calc_val_t* arguments() const { return fp_; }
  int argument_count() const { return static_cast<int>(top_ - fp_) + 1; }

  // REQUIRES: r is 0 or 1.
  const _calc_val_t& reg(int r) const { return reg_[r]; }
  bool reg_set(int r) const { return reg_set_[r]; }

 private:
  friend class Calculator;

  struct frame_t {
    const calc_word_t* ip;
    _calc_val_t* fp;
  };

  void run();
  void push(_calc_val_t cell) {
    if (top_ + 1 == end_) overflow();
    *++top_ = cell;
  }
  [[noreturn]] void overflow();
  void clear_registers();
  void push_frame(const calc_word_t* return_ip, int arguments);
  void to_int(_calc_val_t& cell);

  Calculator& calculator_;
  // cells_[0] lies below the base, so an empty stack's top is a valid pointer.
  std::unique_ptr<_calc_val_t[]> cells_;
  std::unique_ptr<frame_t[]> frames_;  // frame records, parallel to the cells
  _calc_val_t* base_;
  _calc_val_t* end_;
  _calc_val_t* top_;
  _calc_val_t* fp_ = nullptr;
  const calc_word_t* ip_ = nullptr;
  _calc_val_t reg_[2] = {};
  bool reg_set_[2] = {};
  bool stopped_ = false;  // the run ended by raise()
  int pending_ = 0;            // a code raised while the arguments were set
  unsigned pending_index_ = 0;  // the argument that raised it
};

}  // namespace KVOLAP
