// A small host for formula tests: a calculator whose value references read a
// table and whose scopes are plain numbers, a global context with a few "$"
// names and test functions, and helpers that compile, run and disassemble.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "engine/formula/calc_compiler.h"
#include "engine/formula/calc_fn_proxy.h"
#include "engine/formula/calculator.h"

namespace KVOLAP::testing {

// Value of reference r: values[r] + 1000 x scope + 100 x pending subscript.
// A reference of -1 ends the run with code 7. A scope resolves to itself
// + 10 + pending subscript.
class TableCalculator : public Calculator {
 public:
  TableCalculator(CompiledFormula* formula, std::vector<double> values)
      : Calculator(formula), values_(std::move(values)) {}

  int scope_argument(int scope) override {
    return scope + 10 + (engine().reg_set(1) ? engine().reg(1).i : 0);
  }
  double value_reference(int reference) override {
    subscript_seen_.push_back(engine().reg_set(1));
    if (reference < 0) {
      engine().raise(7);
      return 0;
    }
    return values_.at(static_cast<size_t>(reference)) + 1000.0 * engine().reg(0).i +
           (engine().reg_set(1) ? 100.0 * engine().reg(1).i : 0);
  }
  // Whether a subscript was pending at each value reference, in order.
  const std::vector<bool>& subscript_seen() const { return subscript_seen_; }

 private:
  std::vector<double> values_;
  std::vector<bool> subscript_seen_;
};

// The global context of the tests:
//   "$parent" S|i  the current scope less the argument (default 1)
//   "$self"   V    value reference 0
//   "$two"    vii  a global that needs two arguments
//   I  (vi)   an integer argument as a double, to compile integer expressions
//   Dim (iS)  a scope argument as an integer
CalcContext* test_globals();

// Compiles with the test globals; on failure the error is in compiler().
class FormulaFixture {
 public:
  FormulaFixture() : compiler_(test_globals(), nullptr) {}
  explicit FormulaFixture(CalcContext* context) : compiler_(test_globals(), context) {}

  CompiledFormulaP compile(const std::string& text) { return compiler_.compile(text.c_str()); }
  // Compiles a plain formula whose locals are all value references ('V').
  CompiledFormulaP compile_facts(const std::string& text);
  // Compiles (facts) and runs with the locals bound to references 0, 1, ...
  double run(const std::string& text, const std::vector<double>& values = {}, int scope = 0);
  std::string error() const;
  CalcCompiler& compiler() { return compiler_; }

 private:
  CalcCompiler compiler_;
};

// "PUSHC 14; RET" style listing; JNZ shows "distance/flags".
std::string disassemble(const CompiledFormula& formula);

// Bit-for-bit equal, or both the same ordinary number.
bool same_value(double a, double b);

}  // namespace KVOLAP::testing
