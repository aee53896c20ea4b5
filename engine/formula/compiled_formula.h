// KVOLAP::CompiledFormula: a formula compiled for the stack machine.
//
// Made by the code generator and immutable afterwards; shared by counted
// references. It owns its code, keeps every callable its code calls alive
// through the callee table, and records the serial of the calculation
// context it was compiled in (a context accepts only its own lambdas).
// Called as a callable, it runs on the caller's engine.
#pragma once

#include <string>
#include <vector>

#include "engine/formula/calc_callable.h"
#include "engine/formula/calc_opcode.h"

namespace KVOLAP {

class CompiledFormula : public CalcCallable {
 public:
  // Declared "v" (no arguments, a double) until the code generator declares it.
  CompiledFormula();

  _calc_val_t call(CalcEngine& engine) override;

  std::vector<calc_word_t>& code() { return code_; }
  const std::vector<calc_word_t>& code() const { return code_; }
  std::vector<CalcCallableP>& callees() { return callees_; }
  std::vector<std::string>& parameter_names() { return parameter_names_; }
  const std::vector<std::string>& parameter_names() const { return parameter_names_; }

  // Empty for a plain formula; the function's name for a lambda.
  const std::string& lambda_name() const { return lambda_name_; }
  void set_lambda_name(std::string name) { lambda_name_ = std::move(name); }

  int context_serial() const { return context_serial_; }
  void set_context_serial(int serial) { context_serial_ = serial; }

  // Cells the code needs above its parameters, callees included.
  int max_depth() const { return max_depth_; }
  void set_max_depth(int depth) { max_depth_ = depth; }

 private:
  int context_serial_ = 0;
  std::string lambda_name_;
  std::vector<calc_word_t> code_;
  std::vector<CalcCallableP> callees_;
  std::vector<std::string> parameter_names_;
  int max_depth_ = 0;
};

using CompiledFormulaP = PTDirectSmartPtr<CompiledFormula>;

}  // namespace KVOLAP
