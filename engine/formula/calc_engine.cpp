/*
 * Executes compiled formulas on one stack of cells shared by nested runs. execute puts a frame
 * above arguments already on the stack, and run dispatches instructions until ip_ is null. A null
 * ip_ means idle, finished or stopped by raise, so the instruction loop tests it after calling
 * out, before it touches the stack again. A native callable may call execute again on the same
 * stack; the caller's registers and instruction pointer are then restored, whereas a raised error
 * ends the outer runs too.
 */
#include "engine/formula/calc_engine.h"

#include <climits>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/formula/calc_arithmetic.h"
#include "engine/formula/calc_callable.h"
#include "engine/formula/calc_error_value.h"
#include "engine/formula/calculator.h"
#include "support/olap_exception.h"
#include "support/pvarn/format.h"

namespace KVOLAP {

namespace {

constexpr int kBadOpcode = 0x100002;

// Leaves the engine idle when an exception ends a run.
class run_guard {
 public:
  explicit run_guard(const calc_word_t*& ip, _calc_val_t*& fp) : ip_(ip), fp_(fp) {}
  run_guard(const run_guard&) = delete;
  run_guard& operator=(const run_guard&) = delete;
  ~run_guard() {
    if (std::uncaught_exceptions() > count_) {
      ip_ = nullptr;
      fp_ = nullptr;
    }
  }

 private:
  const calc_word_t*& ip_;
  _calc_val_t*& fp_;
  // Only a count above this one means that this run is being unwound; a run started while another
  // exception is already in flight is not mistaken for a failed one.
  int count_ = std::uncaught_exceptions();
};

}  // namespace

// A non-negative result code is passed on, so an error already carried by the value survives;
// otherwise NaN gives the math error and any other value the range error.
int calc_conversion_error(double value) {
  const int code = calc_result_code(value);
  if (code >= 0) return code;
  return std::isnan(value) ? kCalcMathError : kCalcRangeError;
}

// One spare cell lies below base_, so top_ can point at base_ - 1 for an empty stack and top_[-1]
// stays inside the array when one cell is in use. frames_ runs parallel to the cells, with the
// same indexes.
CalcEngine::CalcEngine(Calculator& calculator, size_t cells)
    : calculator_(calculator),
      cells_(new _calc_val_t[cells + 1]()),
      frames_(new frame_t[cells + 1]()),
      base_(cells_.get() + 1),
      end_(base_ + cells),
      top_(cells_.get()) {}

void CalcEngine::overflow() {
  throw internal_error(kBadOpcode, "Internal error: calculator stack overflow");
}

void CalcEngine::clear_registers() {
  reg_[0] = reg_[1] = calc_int(0);
  reg_set_[0] = reg_set_[1] = false;
}

// Drops the whole stack, outer runs included, and leaves the error as the only cell. stopped_ then
// tells every active execute to take its result from base_. A negative code gives infinity instead
// of an error value.
void CalcEngine::raise(int code) {
  const double value = code < 0 ? std::numeric_limits<double>::infinity() : calc_error_value(code);
  ip_ = nullptr;
  fp_ = nullptr;
  clear_registers();
  top_ = base_;
  base_->v = value;
  stopped_ = true;
}

// The pushed cell only reserves an index for the frame record. With two arguments in cells 5 and 6
// it is cell 7, and fp_ becomes 7 - 2 = 5, the first argument.
void CalcEngine::push_frame(const calc_word_t* return_ip, int arguments) {
  push(calc_int(0));
  frames_[top_ - cells_.get()] = {return_ip, fp_};
  fp_ = top_ - arguments;
}

double CalcEngine::execute(const CompiledFormula& formula, int scope) {
  const bool nested = ip_ != nullptr;
  const calc_word_t* const caller_ip = ip_;
  const _calc_val_t saved_reg[2] = {reg_[0], reg_[1]};
  const bool saved_set[2] = {reg_set_[0], reg_set_[1]};
  if (!nested) {
    // An outermost run expects its arguments stored from base_ upward; a nested one expects them
    // on top of the current stack.
    top_ = base_ + formula.mandatory() - 1;
    stopped_ = false;
    if (pending_ != 0) {
      // A pending code becomes the result without any instruction being run; the exchange clears
      // it for the next run.
      raise(std::exchange(pending_, 0));
      top_ = base_ - 1;
      return base_->v;
    }
  }
  clear_registers();
  reg_[0] = calc_int(scope);
  reg_set_[0] = true;
  {
    run_guard guard(ip_, fp_);
    // The frame record returns to no instruction, so this run's loop ends
    // at its own RET even when called from inside another run.
    push_frame(nullptr, static_cast<int>(formula.mandatory()));
    ip_ = formula.code().data();
    run();
  }
  // After an error in a nested run ip_ stays null, so the outer loop stops as well; only the
  // outermost run empties the stack.
  if (stopped_) {
    const double result = base_->v;
    if (!nested) top_ = base_ - 1;
    return result;
  }
  const double result = top_->v;
  --top_;
  if (nested) {
    // RET has already restored fp_ from the frame record but set ip_ to null, so the caller's
    // position is put back by hand.
    ip_ = caller_ip;
    for (int r = 0; r < 2; ++r) {
      reg_[r] = saved_reg[r];
      reg_set_[r] = saved_set[r];
    }
  }
  return result;
}

void CalcEngine::to_int(_calc_val_t& cell) {
  int32_t value;
  if (calc_to_int(cell.v, value)) {
    cell = calc_int(value);
  } else {
    raise(calc_conversion_error(cell.v));
  }
}

// One switch per instruction; arithmetic works in place on the top cells.
void CalcEngine::run() {
  while (ip_) {
    const calc_word_t* const w = ip_;
    const int32_t operand = w->ins.operand;
    const bool invert = (operand & 1) != 0;  // flag bit of XOR, EQ, LT, ILT and JNZ
    // y is the operand pushed last and x the one below it. Binary operations write their result
    // into x and then drop y.
    _calc_val_t& y = *top_;
    _calc_val_t& x = top_[-1];
    switch (static_cast<CalcOp>(w->ins.opcode)) {
      case CalcOp::NOP:
        break;
      case CalcOp::PUSHP:
        push(fp_[operand]);
        break;
      case CalcOp::PUSHPVAL: {
        const double value = calculator_.value_reference(fp_[operand].i);
        if (!ip_) return;
        push(calc_double(value));
        // Register 1 is emptied after each value lookup, here and in DEREF, so what POPR stored
        // there does not reach a later one.
        reg_[1] = calc_int(0);
        reg_set_[1] = false;
        break;
      }
      case CalcOp::PUSHC:
        // The constant fills the second word of the instruction, hence the step of two and the
        // continue past the common advance.
        push(calc_double(w[1].number));
        ip_ = w + 2;
        continue;
      case CalcOp::SWAP:
        std::swap(y, operand == -1 ? x : reg_[operand]);
        break;
      case CalcOp::PUSHR:
        push(calc_int(reg_[operand].i));
        break;
      case CalcOp::POPR:
        reg_[operand] = y;
        reg_set_[operand] = true;
        --top_;
        break;
      case CalcOp::NEG:
        y.v = -y.v;
        break;
      case CalcOp::ADD:
        x.v += y.v;
        --top_;
        break;
      case CalcOp::SUB:
        x.v -= y.v;
        --top_;
        break;
      case CalcOp::MUL:
        x.v *= y.v;
        --top_;
        break;
      case CalcOp::DIV:
        x.v /= y.v;
        --top_;
        break;
      case CalcOp::DIVI:
        // Rounds down: -7 and 2 give -4, where IDIV truncates to -3.
        x.v = std::floor(x.v / y.v);
        --top_;
        break;
      case CalcOp::MOD:
        x.v = std::fmod(x.v, y.v);
        --top_;
        break;
      case CalcOp::ADDP:
        x.v = calc_add_percent(x.v, y.v);
        --top_;
        break;
      case CalcOp::SUBP:
        x.v = calc_sub_percent(x.v, y.v);
        --top_;
        break;
      case CalcOp::MULP:
        x.v = calc_mul_percent(x.v, y.v);
        --top_;
        break;
      case CalcOp::DIVP:
        x.v = calc_div_percent(x.v, y.v);
        --top_;
        break;
      case CalcOp::POW:
        x.v = std::pow(x.v, y.v);
        --top_;
        break;
      case CalcOp::CALL:
        push_frame(w + 2, operand);
        ip_ = w[1].code;
        continue;
      case CalcOp::RET: {
        // At RET just the result lies above the frame cell. With the frame in cell 7 and the
        // result in 8, the result moves to cell 5, the first argument's place, and becomes the new
        // top.
        const frame_t frame = frames_[top_ - 1 - cells_.get()];
        *fp_ = y;
        top_ = fp_;
        ip_ = frame.ip;
        fp_ = frame.fp;
        continue;
      }
      case CalcOp::EXTCALL: {
        _calc_val_t* const caller_fp = fp_;
        // Native calls get no frame cell: with two arguments and the top at cell 6, fp_ is cell 5.
        // ip_ keeps pointing at this instruction during the call, which is how execute recognises
        // a nested run.
        fp_ = top_ - operand + 1;
        const _calc_val_t result = w[1].callable->call(*this);
        if (!ip_) return;
        fp_ = caller_fp;
        top_ -= operand;
        push(result);
        ip_ = w + 2;
        continue;
      }
      case CalcOp::XOR:
        x = calc_double((calc_truth(x.v) != calc_truth(y.v)) != invert);
        --top_;
        break;
      case CalcOp::EQ:
        // Built from < and > so that a NaN operand compares as equal; == would change that. LT
        // likewise yields 1 for NaN when not inverted.
        x = calc_double(!(x.v < y.v || x.v > y.v) != invert);
        --top_;
        break;
      case CalcOp::LT:
        x = calc_double(!(x.v >= y.v) != invert);
        --top_;
        break;
      case CalcOp::NOT:
        y = calc_double(calc_truth(y.v) ? 0.0 : 1.0);
        break;
      case CalcOp::JMP:
        ip_ = w + 1 + operand;
        continue;
      case CalcOp::JNZ:
        // Bit 0 inverts the test, bit 1 drops the tested value on a jump, and the rest is the
        // distance from the next word: operand 22 jumps 5 words past it and drops the value.
        // Without a jump the value is always dropped.
        if (calc_truth(y.v) != invert) {
          if (operand & 2) --top_;
          ip_ = w + 1 + (operand >> 2);
          continue;
        }
        --top_;
        break;
      case CalcOp::IPUSHC:
        push(calc_int(operand));
        break;
      case CalcOp::INEG:
        // Integer negation, sum, difference and product go through unsigned arithmetic so that
        // overflow wraps, INT_MAX + 1 to INT_MIN, instead of being undefined.
        y = calc_int(static_cast<int32_t>(0u - static_cast<uint32_t>(y.i)));
        break;
      case CalcOp::IADD:
        x = calc_int(static_cast<int32_t>(static_cast<uint32_t>(x.i) + static_cast<uint32_t>(y.i)));
        --top_;
        break;
      case CalcOp::ISUB:
        x = calc_int(static_cast<int32_t>(static_cast<uint32_t>(x.i) - static_cast<uint32_t>(y.i)));
        --top_;
        break;
      case CalcOp::IMUL:
        x = calc_int(static_cast<int32_t>(static_cast<uint32_t>(x.i) * static_cast<uint32_t>(y.i)));
        --top_;
        break;
      case CalcOp::IDIV:
        // Division by zero and the one quotient outside the range are errors,
        // never a processor trap.
        if (y.i == 0 || (x.i == INT_MIN && y.i == -1)) {
          raise(kCalcRangeError);
          return;
        }
        x = calc_int(x.i / y.i);
        --top_;
        break;
      case CalcOp::IMOD:
        if (y.i == 0) {
          raise(kCalcRangeError);
          return;
        }
        // Any remainder by -1 is 0; computing INT_MIN % -1 directly could trap.
        x = calc_int(y.i == -1 ? 0 : x.i % y.i);
        --top_;
        break;
      case CalcOp::ILT:
        x = calc_int((x.i < y.i) != invert);
        --top_;
        break;
      case CalcOp::CVTIFLT:
        y = calc_double(y.i);
        break;
      case CalcOp::CVTFLTI:
        to_int(y);
        if (!ip_) return;
        break;
      case CalcOp::DEREF: {
        // 'S' replaces the reference with an integer scope, any other operand with the double
        // value it refers to.
        if (operand == 'S') {
          const int scope = calculator_.scope_argument(y.i);
          if (!ip_) return;
          y = calc_int(scope);
        } else {
          const double value = calculator_.value_reference(y.i);
          if (!ip_) return;
          y = calc_double(value);
        }
        reg_[1] = calc_int(0);
        reg_set_[1] = false;
        break;
      }
      case CalcOp::RAISE:
        raise(operand);
        return;
      default:
        throw bad_operation(kBadOpcode, pvarn::strprintf("Internal error: bad calculator opcode '%u'",
                                                         w->ins.opcode));
    }
    // Reached by one-word instructions that did not jump; the others set ip_ themselves and
    // continue.
    ip_ = w + 1;
  }
}

}  // namespace KVOLAP
