// One compilation of CalcCodegen: the state of compiling one tree and the
// node handlers. Private to the code generator (calc_codegen.cpp holds the
// framework and name resolution, calc_codegen_nodes.cpp the node handlers).
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "engine/formula/calc_codegen.h"
#include "engine/formula/calc_opcode.h"
#include "engine/formula/calc_val.h"

namespace KVOLAP {

class CalcCodegen::Pass {
 public:
  Pass(CalcCodegen& owner, AST& ast, bool plain_formula);
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

  CompiledFormulaP run();

 private:
  // The value of a node that compiled to one constant push.
  using constant_t = std::optional<_calc_val_t>;
  using handler_t = constant_t (Pass::*)(DOH* node, int variant);
  // The rest of a binary operator once its left operand has compiled.
  using finish_t = constant_t (Pass::*)(DOH* node, int variant, constant_t left);
  struct handler_row {
    const char* kind;
    handler_t handler;
    int variant;
    // For binary operators (handler left_chain): the rest once the left
    // operand has compiled; null where the right operand compiles first.
    finish_t finish;
  };
  struct start_t {
    size_t length;
    int depth;
    int max_depth;
  };
  static const handler_row kHandlers[34];  // sorted by kind

  // Names.
  void resolve_names();
  CalcCallable* find_callable(const char* name) const;
  CalcCallable* callable_of(DOH* name) const { return callables_.at(name); }

  // Framework.
  static const handler_row* handler_of(DOH* node);
  constant_t visit(DOH* node);
  constant_t visit_as(DOH* node, char type);
  void emit(CalcOp opcode, int32_t operand = 0);
  void emit_extra(calc_word_t word);
  void emit_typed(CalcOp double_op, CalcOp integer_op, int32_t operand = 0);
  void emit_conversion(CalcOp conversion);
  size_t emit_jump(CalcOp opcode);
  void patch_jump(size_t at, int flags);
  void rollback();
  constant_t push_constant(_calc_val_t value);
  bool truth(const _calc_val_t& value) const;
  _calc_val_t boolean(bool value) const;
  void require_value_type(DOH* node);
  [[noreturn]] void fail(int code, const char* message, DOH* node);
  [[noreturn]] void fail_here(int code, const char* message);
  void finish_signature();

  // Node handlers. A chain of binary operators down their left operands
  // (x + x + ... + x) compiles in a loop, not one level of recursion per term.
  constant_t left_chain(DOH* node, int);
  constant_t arithmetic(DOH* node, int op, constant_t a);
  constant_t unary_minus(DOH* node, int);
  constant_t unary_plus(DOH* node, int);
  constant_t negation(DOH* node, int);
  constant_t short_circuit(DOH* node, int is_and, constant_t left);
  constant_t exclusive_or(DOH* node, int is_eqv, constant_t a);
  constant_t equality(DOH* node, int is_ne, constant_t a);
  constant_t ordering(DOH* node, int kind, constant_t left);
  // x is the operand compiled first: the right one of a > b and a <= b.
  constant_t compare(int kind, constant_t x, constant_t y);
  constant_t conditional(DOH* node, int);
  constant_t constant(DOH* node, int);
  constant_t argument(DOH* node, int);
  constant_t subscript(DOH* node, int);
  constant_t scope_operator(DOH* node, int);
  constant_t call(DOH* node, int);
  constant_t global(DOH* node, int);
  constant_t abort(DOH* node, int);
  void compile_call(DOH* node, DOH* arguments, int given);
  // The value of a "const" node in the current type; error 23 for a value
  // that is no integer where one is wanted.
  _calc_val_t constant_value(DOH* node);

  CalcCodegen& owner_;
  AST& ast_;
  const bool plain_;
  CompiledFormulaP formula_;
  CalcContext* globals_ = nullptr;  // the namespace "__magic__"
  std::string reference_signature_;
  std::string value_signature_;
  std::unordered_map<DOH*, CalcCallable*> callables_;  // name objects -> resolved callables
  std::unordered_map<DOH*, double> constants_;         // named constants -> their values
  int depth_ = 0;
  int max_depth_ = 0;
  int nesting_ = 0;  // visits in progress
  start_t start_{};
  char type_ = 'v';
  bool suppress_ = false;
};

}  // namespace KVOLAP
