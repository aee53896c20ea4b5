/*
 * Drives one compilation and provides the emission tools that the node handlers share. compile()
 * makes a Pass, which resolves the tree's names, visits the expression to append code words, and
 * then settles the signature from the argument types the visits noted. The pass carries its state
 * in members: the wanted type type_, the current node's start_, the stack depth and the suppress_
 * switch. Names must be resolved before the visit and the signature finished after it, since each
 * step reads what the one before it stored.
 */
#include "engine/formula/calc_codegen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "engine/formula/calc_builtins.h"
#include "engine/formula/calc_codegen_pass.h"
#include "support/doh/dohpp.h"
#include "support/olap_exception.h"

namespace KVOLAP {

namespace {

const char* text_of(DOH* name) {
  return static_cast<const char*>(doh_data(name));
}

// The values of a name table (the interned name objects the nodes refer to).
template <class F>
void for_each_name(DOH* table, F&& f) {
  // The callbacks throw on an unknown name, so the key list is released on that path too.
  DOH* keys = doh_keys(table);
  try {
    for (int i = 0, n = doh_len(keys); i < n; ++i) f(doh_getattr(table, doh_list_get(keys, i)));
  } catch (...) {
    doh_delete(keys);
    throw;
  }
  doh_delete(keys);
}

}  // namespace

// global_ has to be initialized before context_, which falls back on it. When both arguments are
// null the two are the same context, and the lookups search it once.
CalcCodegen::CalcCodegen(CalcContext* global, CalcContext* context)
    : global_(global ? global : new CalcContext()), context_(context ? context : global_.get()) {}

CalcCodegen::~CalcCodegen() = default;

CompiledFormulaP CalcCodegen::compile(AST* ast, bool plain_formula) {
  reset();
  try {
    Pass pass(*this, *ast, plain_formula);
    return pass.run();
  } catch (const codegen_error&) {
    // Recorded where it was found.
  } catch (const calc_error& e) {
    record(e.error(), location(), e.what(), nullptr);
  } catch (const std::exception& e) {
    record(1, location(), e.what(), nullptr);
  }
  return nullptr;
}

CalcCodegen::Pass::Pass(CalcCodegen& owner, AST& ast, bool plain_formula)
    : owner_(owner), ast_(ast), plain_(plain_formula), formula_(new CompiledFormula()) {
  // One slot for the return type, then one per local, so a local of order 0 sits at index 1. A
  // zero character means no type yet; a "datatype" meta attribute fixes the type before any use
  // can.
  const size_t size = static_cast<size_t>(doh_len(ast_.locals())) + 1;
  reference_signature_.assign(size, '\0');
  value_signature_.assign(size, '\0');
  reference_signature_[0] = value_signature_[0] = 'v';
  for_each_name(ast_.locals(), [&](DOH* local) {
    if (DOH* type = doh_getmeta(local, "datatype")) {
      const size_t k = static_cast<size_t>(DOHPP::to_int(doh_getmeta(local, "order"))) + 1;
      reference_signature_[k] = value_signature_[k] = text_of(type)[0];
    }
  });
}

CalcCallable* CalcCodegen::Pass::find_callable(const char* name) const {
  // The first hit wins, so a formula's own context can hide a global function, and a global one a
  // built-in.
  CalcCallable* found = owner_.context().find_callable(name);
  if (!found && &owner_.context() != &owner_.global_context())
    found = owner_.global_context().find_callable(name);
  return found ? found : builtins_context().find_callable(name);
}

void CalcCodegen::Pass::resolve_names() {
  CalcContext& context = owner_.context();
  CalcContext& global = owner_.global_context();
  const bool distinct = &context != &global;
  for_each_name(ast_.qualifiers(), [&](DOH* qualifier) {
    const char* text = text_of(qualifier);
    if (!context.resolve_namespace(text, 0) && !(distinct && global.resolve_namespace(text, 0)) &&
        !builtins_context().resolve_namespace(text, 0))
      throw_no_item(17, text);
  });
  // Null when the global context has no such namespace; that matters only if the formula uses a
  // global name, which then fails with 20.
  globals_ = global.resolve_namespace("__magic__", 0);

  for_each_name(ast_.constants(), [&](DOH* name) {
    const char* text = text_of(name);
    double value = 0;
    if (!context.find_constant(text, &value) && !(distinct && global.find_constant(text, &value)) &&
        !builtins_context().find_constant(text, &value))
      fail(18, "constant not found", name);
    // Keyed by the name object itself, not by its text: the nodes refer to the same interned
    // object, which constant_value looks up.
    constants_[name] = value;
  });

  for_each_name(ast_.calls(), [&](DOH* name) {
    CalcCallable* callable = find_callable(text_of(name));
    if (!callable) fail(19, "function not found", name);
    callables_[name] = callable;
    formula_->callees().emplace_back(callable);
  });

  for_each_name(ast_.globals(), [&](DOH* name) {
    CalcCallable* callable = globals_ ? globals_->find_callable(text_of(name)) : nullptr;
    if (!callable) fail(20, "global name not found", name);
    callables_[name] = callable;
    formula_->callees().emplace_back(callable);
  });
}

CompiledFormulaP CalcCodegen::Pass::run() {
  resolve_names();
  visit(doh_getattr(ast_.root(), "expression"));
  emit(CalcOp::RET);

  auto& names = formula_->parameter_names();
  names.resize(reference_signature_.size() - 1);
  for_each_name(ast_.locals(), [&](DOH* local) {
    names[static_cast<size_t>(DOHPP::to_int(doh_getmeta(local, "order")))] = text_of(local);
  });
  if (ast_.name() != doh_none()) formula_->set_lambda_name(text_of(ast_.name()));
  finish_signature();
  formula_->set_context_serial(owner_.context().serial());
  formula_->set_max_depth(max_depth_);
  return formula_;
}

void CalcCodegen::Pass::finish_signature() {
  // Every parameter gets a type, so the code never reads past its frame: one
  // that no code reads (a branch folded away) is passed like the others.
  std::string& signature = plain_ ? reference_signature_ : value_signature_;
  for (size_t k = 1; k < signature.size(); ++k) {
    if (signature[k] == '\0') signature[k] = plain_ ? 'V' : 'v';
  }
  formula_->declare(signature.c_str(), 0);
  if (plain_) return;
  auto& code = formula_->code();
  // Stepping by opcode_length skips the extra words, whose numbers or pointers could look like
  // opcodes. For a function of x that only computes x + 1, the visit emitted PUSHPVAL, which
  // expects a reference; x is declared 'v' and arrives as a value, so the opcode becomes PUSHP.
  for (size_t at = 0; at < code.size(); at += static_cast<size_t>(opcode_length(code[at]))) {
    calc_word_t& word = code[at];
    if (static_cast<CalcOp>(word.ins.opcode) == CalcOp::PUSHPVAL &&
        formula_->argument_type(static_cast<unsigned>(word.ins.operand)) != 'V')
      word.ins.opcode = static_cast<uint32_t>(CalcOp::PUSHP);
  }
}

const CalcCodegen::Pass::handler_row* CalcCodegen::Pass::handler_of(DOH* node) {
  DOH* kind = doh_getattr(node, "type");
  if (!kind) return nullptr;
  const handler_row* end = std::end(kHandlers);
  // The search also stops at the next greater kind when there is no match, so the text is compared
  // once more below.
  const handler_row* row =
      std::lower_bound(kHandlers, end, text_of(kind),
                       [](const handler_row& r, const char* k) { return std::strcmp(r.kind, k) < 0; });
  return row == end || std::strcmp(row->kind, text_of(kind)) != 0 ? nullptr : row;
}

CalcCodegen::Pass::constant_t CalcCodegen::Pass::visit(DOH* node) {
  // Nesting beyond this is refused rather than risking the thread's stack;
  // the parser's own stack limit keeps ordinary texts far below it.
  constexpr int kMaxNesting = 10000;
  const start_t saved_start = start_;
  const char saved_type = type_;
  // Marks where this node's code begins, so that push_constant can drop everything its operands
  // emitted.
  start_ = {formula_->code().size(), depth_, max_depth_};
  const handler_row* row = handler_of(node);
  if (!row) fail(47, "unknown AST node type", node);
  if (nesting_ >= kMaxNesting) fail(1, "the expression is nested too deeply", node);
  ++nesting_;
  const constant_t result = (this->*row->handler)(node, row->variant);
  --nesting_;
  start_ = saved_start;
  type_ = saved_type;
  return result;
}

CalcCodegen::Pass::constant_t CalcCodegen::Pass::visit_as(DOH* node, char type) {
  const char saved = type_;
  type_ = type;
  const constant_t result = visit(node);
  type_ = saved;
  return result;
}

void CalcCodegen::Pass::emit(CalcOp opcode, int32_t operand) {
  const calc_stack_effect effect = opcode_stack_effect(opcode);
  // Pushes are counted before pops, so max_depth_ errs on the high side. The depth is tracked even
  // while suppress_ holds back the words.
  depth_ += effect.pushes;
  max_depth_ = std::max(max_depth_, depth_);
  depth_ -= effect.pops;
  if (suppress_) return;
  calc_word_t word;
  word.ins = {static_cast<uint32_t>(opcode), operand};
  formula_->code().push_back(word);
}

void CalcCodegen::Pass::emit_extra(calc_word_t word) {
  if (!suppress_) formula_->code().push_back(word);
}

void CalcCodegen::Pass::emit_typed(CalcOp double_op, CalcOp integer_op, int32_t operand) {
  const CalcOp opcode = type_ == 'v' ? double_op : integer_op;
  if (opcode == CalcOp::NOP)
    fail_here(34, type_ == 'v' ? "the operation is not supported for floating-point operands"
                               : "the operation is not supported for integer operands");
  emit(opcode, operand);
}

void CalcCodegen::Pass::emit_conversion(CalcOp conversion) {
  if (conversion != CalcOp::NOP) emit(conversion);
}

size_t CalcCodegen::Pass::emit_jump(CalcOp opcode) {
  const size_t at = formula_->code().size();
  emit(opcode);
  // SIZE_MAX tells patch_jump that no jump was stored.
  return suppress_ ? SIZE_MAX : at;
}

void CalcCodegen::Pass::patch_jump(size_t at, int flags) {
  if (at == SIZE_MAX) return;
  calc_word_t& jump = formula_->code()[at];
  // Counted from the word after the jump: a jump at 4, patched when the code has 9 words, gets 9 -
  // 4 - 1 = 4.
  const auto distance = static_cast<int32_t>(formula_->code().size() - at - 1);
  jump.ins.operand = static_cast<CalcOp>(jump.ins.opcode) == CalcOp::JNZ ? jnz_operand(distance, flags)
                                                                         : distance;
}

void CalcCodegen::Pass::rollback() {
  formula_->code().resize(start_.length);
  depth_ = start_.depth;
  max_depth_ = start_.max_depth;
}

CalcCodegen::Pass::constant_t CalcCodegen::Pass::push_constant(_calc_val_t value) {
  // Replaces the operands' code by one push: for 2 + 3 both constant pushes go and a single push
  // of 5 stays. An integer fits the instruction's operand; a double needs the word after it.
  rollback();
  if (type_ == 'i') {
    emit(CalcOp::IPUSHC, value.i);
  } else {
    emit(CalcOp::PUSHC);
    calc_word_t word;
    word.number = value.v;
    emit_extra(word);
  }
  return value;
}

bool CalcCodegen::Pass::truth(const _calc_val_t& value) const {
  return type_ == 'i' ? value.i != 0 : calc_truth(value.v);
}

_calc_val_t CalcCodegen::Pass::boolean(bool value) const {
  return type_ == 'i' ? calc_int(value) : calc_double(value);
}

void CalcCodegen::Pass::require_value_type(DOH* node) {
  // A reference or a scope is never computed: arithmetic, logic and literals
  // there would hand the host a meaningless number.
  if (type_ != 'v' && type_ != 'i') fail(31, "invalid type of subexpression", node);
}

// Records before it throws, because compile() adds nothing for a codegen_error. The node may be a
// name object instead of a hash; it then serves as the token itself.
void CalcCodegen::Pass::fail(int code, const char* message, DOH* node) {
  const calccomp_location_t* where = AST::node_location(node);
  DOH* token = doh_is_mapping(node) ? doh_getattr(node, "name") : node;
  owner_.record(code, where ? *where : owner_.location(), message, token);
  throw codegen_error(code, message);
}

void CalcCodegen::Pass::fail_here(int code, const char* message) {
  owner_.record(code, calccomp_location_t{}, message, nullptr);
  throw codegen_error(code, message);
}

}  // namespace KVOLAP
