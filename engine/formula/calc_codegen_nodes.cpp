// The node handlers of the code generator: what each kind of node emits and
// when it folds to a constant.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/formula/calc_arithmetic.h"
#include "engine/formula/calc_codegen_pass.h"
#include "support/doh/dohpp.h"

namespace KVOLAP {

namespace {

// The values index kArithmetic and travel as the variant of a handler row, so enum and table must
// keep the same order.
enum arithmetic_op { kAdd, kSub, kMul, kDiv, kDivi, kMod, kAddp, kSubp, kMulp, kDivp, kPow };
enum ordering_kind { kLt, kGt, kLe, kGe };

struct arithmetic_row {
  CalcOp double_op;
  CalcOp integer_op;  // NOP: no integer form
};

constexpr arithmetic_row kArithmetic[] = {
    {CalcOp::ADD, CalcOp::IADD},  {CalcOp::SUB, CalcOp::ISUB}, {CalcOp::MUL, CalcOp::IMUL},
    {CalcOp::DIV, CalcOp::IDIV},  {CalcOp::DIVI, CalcOp::IDIV}, {CalcOp::MOD, CalcOp::IMOD},
    {CalcOp::ADDP, CalcOp::NOP},  {CalcOp::SUBP, CalcOp::NOP}, {CalcOp::MULP, CalcOp::NOP},
    {CalcOp::DIVP, CalcOp::NOP},  {CalcOp::POW, CalcOp::NOP},
};

double fold_double(int op, double a, double b) {
  switch (op) {
    case kAdd: return a + b;
    case kSub: return a - b;
    case kMul: return a * b;
    case kDiv: return a / b;
    // Rounds down, not towards zero: -7 and 2 give -4. The integer form in fold_integer truncates,
    // which gives -3.
    case kDivi: return std::floor(a / b);
    case kMod: return std::fmod(a, b);
    case kAddp: return calc_add_percent(a, b);
    case kSubp: return calc_sub_percent(a, b);
    case kMulp: return calc_mul_percent(a, b);
    case kDivp: return calc_div_percent(a, b);
    default: return std::pow(a, b);
  }
}

// Callers add, subtract and multiply as unsigned, where overflow is defined, and come back here:
// 2147483647 + 1 turns into -2147483648.
int32_t wrap(uint32_t value) {
  return static_cast<int32_t>(value);
}

// The integer result, or nothing when it has none: a division by zero or
// the one quotient outside the range (left to the run-time check), or a
// percentage or power outside the 32-bit range.
std::optional<int32_t> fold_integer(int op, int32_t a, int32_t b) {
  const auto ua = static_cast<uint32_t>(a);
  const auto ub = static_cast<uint32_t>(b);
  // INT_MIN / -1 would be 2147483648, one more than the type holds, and is undefined in C++.
  const bool bad_divisor = b == 0 || (a == INT_MIN && b == -1);
  double exact = 0;
  switch (op) {
    case kAdd: return wrap(ua + ub);
    case kSub: return wrap(ua - ub);
    case kMul: return wrap(ua * ub);
    case kDiv:
    case kDivi:
      if (bad_divisor) return std::nullopt;
      return a / b;
    case kMod:
      if (b == 0) return std::nullopt;
      return b == -1 ? 0 : a % b;
    case kAddp: exact = calc_add_percent(a, b); break;
    case kSubp: exact = calc_sub_percent(a, b); break;
    case kMulp: exact = calc_mul_percent(a, b); break;
    case kDivp:
      if (bad_divisor) return std::nullopt;
      exact = static_cast<double>(a / b) * 100;
      break;
    default: exact = std::pow(a, b); break;
  }
  int32_t result = 0;
  // An integer 2 to the power 31 gives nothing here; arithmetic then reaches emit_typed, which
  // fails with 34 because POW has no integer form.
  if (!calc_to_int(exact, result)) return std::nullopt;
  return result;
}

DOH* subnode(DOH* node, int k) {
  return doh_list_get(doh_getattr(node, "subnodes"), k);
}

int subnode_count(DOH* node) {
  DOH* subnodes = doh_getattr(node, "subnodes");
  return subnodes ? doh_len(subnodes) : 0;
}

bool is_kind(DOH* node, const char* kind) {
  DOH* type = doh_getattr(node, "type");
  return type && std::strcmp(static_cast<const char*>(doh_data(type)), kind) == 0;
}

// 'v' is the value form of 'V'; the other types are their own.
char value_form(char type) {
  return type == 'V' ? 'v' : type;
}

}  // namespace

// handler_of does a binary search here, so the rows must stay sorted by kind in strcmp order; a
// misplaced row can make a kind unknown. The last column is what left_chain runs once the left
// operand is compiled. It is null for "gt" and "le", whose right operand must be compiled first,
// and for kinds that left_chain does not handle.
const CalcCodegen::Pass::handler_row CalcCodegen::Pass::kHandlers[] = {
    {"abort", &Pass::abort, 0, nullptr},
    {"add", &Pass::left_chain, kAdd, &Pass::arithmetic},
    {"addp", &Pass::left_chain, kAddp, &Pass::arithmetic},
    {"and", &Pass::left_chain, 1, &Pass::short_circuit},
    {"at", &Pass::scope_operator, 0, nullptr},
    {"call", &Pass::call, 0, nullptr},
    {"const", &Pass::constant, 0, nullptr},
    {"div", &Pass::left_chain, kDiv, &Pass::arithmetic},
    {"divi", &Pass::left_chain, kDivi, &Pass::arithmetic},
    {"divp", &Pass::left_chain, kDivp, &Pass::arithmetic},
    {"eq", &Pass::left_chain, 0, &Pass::equality},
    {"eqv", &Pass::left_chain, 1, &Pass::exclusive_or},
    {"field", &Pass::scope_operator, 0, nullptr},
    {"ge", &Pass::left_chain, kGe, &Pass::ordering},
    {"global", &Pass::global, 0, nullptr},
    {"gt", &Pass::left_chain, kGt, nullptr},
    {"if", &Pass::conditional, 0, nullptr},
    {"le", &Pass::left_chain, kLe, nullptr},
    {"local", &Pass::argument, 0, nullptr},
    {"lt", &Pass::left_chain, kLt, &Pass::ordering},
    {"mod", &Pass::left_chain, kMod, &Pass::arithmetic},
    {"mul", &Pass::left_chain, kMul, &Pass::arithmetic},
    {"mulp", &Pass::left_chain, kMulp, &Pass::arithmetic},
    {"ne", &Pass::left_chain, 1, &Pass::equality},
    {"not", &Pass::negation, 0, nullptr},
    {"or", &Pass::left_chain, 0, &Pass::short_circuit},
    {"param", &Pass::argument, 0, nullptr},
    {"pow", &Pass::left_chain, kPow, &Pass::arithmetic},
    {"sub", &Pass::left_chain, kSub, &Pass::arithmetic},
    {"subp", &Pass::left_chain, kSubp, &Pass::arithmetic},
    {"subscript", &Pass::subscript, 0, nullptr},
    {"uminus", &Pass::unary_minus, 0, nullptr},
    {"uplus", &Pass::unary_plus, 0, nullptr},
    {"xor", &Pass::left_chain, 0, &Pass::exclusive_or},
};

CalcCodegen::Pass::constant_t CalcCodegen::Pass::left_chain(DOH* node, int) {
  // Each link keeps the start its own visit would have set; a link whose
  // right operand compiles first (a > b, a <= b) compiles it on the way down.
  // The type is the same all along the chain.
  struct link {
    DOH* node;
    const handler_row* row;
    start_t start;
    constant_t first;
  };
  // For a - b - c the list holds the outer node, then the inner one; a is visited, the inner link
  // finishes with b and the outer with c. Walking the left side in a loop keeps a long chain from
  // using up the call stack or the nesting limit.
  std::vector<link> chain;
  DOH* leftmost = node;
  for (const handler_row* row = handler_of(node); row && row->handler == &Pass::left_chain;
       row = handler_of(leftmost)) {
    require_value_type(leftmost);
    link l{leftmost, row, {formula_->code().size(), depth_, max_depth_}, std::nullopt};
    // a > b becomes b < a, so b is pushed here, below a; its constant waits in first until compare
    // needs it.
    if (!row->finish) l.first = visit(subnode(leftmost, 1));
    chain.push_back(l);
    leftmost = subnode(leftmost, 0);
  }
  constant_t left = visit(leftmost);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // push_constant rolls back to start_, so each link needs its own: folding an inner link must
    // not erase the right operand that an outer '>' emitted on the way down.
    start_ = it->start;
    left = it->row->finish ? (this->*it->row->finish)(it->node, it->row->variant, left)
                           : compare(it->row->variant, it->first, left);
  }
  return left;
}

CalcCodegen::Pass::constant_t CalcCodegen::Pass::arithmetic(DOH* node, int op, constant_t a) {
  // Both operands' pushes are in the code after this. Folding removes them; otherwise they stay as
  // the operands of the instruction. With integers, 200 +% 10 folds to 220, though ADDP has no
  // integer form and fails with 34 when an operand is not constant.
  const constant_t b = visit(subnode(node, 1));
  if (a && b) {
    if (type_ != 'i') return push_constant(calc_double(fold_double(op, a->v, b->v)));
    if (const std::optional<int32_t> folded = fold_integer(op, a->i, b->i))
      return push_constant(calc_int(*folded));
  }
  emit_typed(kArithmetic[op].double_op, kArithmetic[op].integer_op);
  return std::nullopt;
}

CalcCodegen::Pass::constant_t CalcCodegen::Pass::unary_minus(DOH* node, int) {
  require_value_type(node);
  const constant_t a = visit(subnode(node, 0));
  if (a) {
    return push_constant(type_ == 'i' ? calc_int(wrap(0u - static_cast<uint32_t>(a->i)))
                                      : calc_double(-a->v));
  }
  emit_typed(CalcOp::NEG, CalcOp::INEG);
  return std::nullopt;
}

CalcCodegen::Pass::constant_t CalcCodegen::Pass::unary_plus(DOH* node, int) {
  return visit(subnode(node, 0));
}

// NOT, XOR and EQ leave the double 1 or 0: where an integer is wanted it is
// converted, so the cell holds the integer the code after it reads.
CalcCodegen::Pass::constant_t CalcCodegen::Pass::negation(DOH* node, int) {
  require_value_type(node);
  const constant_t a = visit(subnode(node, 0));
  if (a) return push_constant(boolean(!truth(*a)));
  emit(CalcOp::NOT);
  if (type_ == 'i') emit(CalcOp::CVTFLTI);
  return std::nullopt;
}

CalcCodegen::Pass::constant_t CalcCodegen::Pass::short_circuit(DOH* node, int is_and,
                                                                constant_t left) {
  if (left) {
    // The left value decides ("0 and x", "5 or x") or gives way to the right.
    if (truth(*left) != static_cast<bool>(is_and)) return left;
    rollback();
    return visit(subnode(node, 1));
  }
  // At run time the left value stays as the result when the jump is taken, and the right one is
  // the result otherwise. is_and inverts the test, so that 'and' jumps on a false value.
  const size_t jump = emit_jump(CalcOp::JNZ);
  visit(subnode(node, 1));
  patch_jump(jump, is_and);
  return std::nullopt;
}

CalcCodegen::Pass::constant_t CalcCodegen::Pass::exclusive_or(DOH* node, int is_eqv,
                                                               constant_t a) {
  const constant_t b = visit(subnode(node, 1));
  if (a && b) return push_constant(boolean((truth(*a) != truth(*b)) != static_cast<bool>(is_eqv)));
  emit(CalcOp::XOR, is_eqv);
  if (type_ == 'i') emit(CalcOp::CVTFLTI);
  return std::nullopt;
}

CalcCodegen::Pass::constant_t CalcCodegen::Pass::equality(DOH* node, int is_ne, constant_t a) {
  const constant_t b = visit(subnode(node, 1));
  if (a && b) {
    // Written without ==, which changes the outcome for NaN: neither comparison holds, so it
    // counts as equal to any number.
    const bool equal = type_ == 'i' ? a->i == b->i : !(a->v < b->v || a->v > b->v);
    return push_constant(boolean(equal != static_cast<bool>(is_ne)));
  }
  emit(CalcOp::EQ, is_ne);
  if (type_ == 'i') emit(CalcOp::CVTFLTI);
  return std::nullopt;
}

// a < b and a >= b: the left operand compiles first.
CalcCodegen::Pass::constant_t CalcCodegen::Pass::ordering(DOH* node, int kind, constant_t left) {
  return compare(kind, left, visit(subnode(node, 1)));
}

CalcCodegen::Pass::constant_t CalcCodegen::Pass::compare(int kind, constant_t x, constant_t y) {
  // a > b is b < a, a <= b is not b < a, a >= b is not a < b.
  const bool inverted = kind == kLe || kind == kGe;
  if (x && y) {
    // For 2 <= 5, x is 5 and y is 2: 5 >= 2 makes less false, and the inversion gives true. For
    // doubles, !(x >= y) is not the same as x < y: with a NaN on either side it is true.
    const bool less = type_ == 'i' ? x->i < y->i : !(x->v >= y->v);
    return push_constant(boolean(less != inverted));
  }
  emit_typed(CalcOp::LT, CalcOp::ILT, inverted);
  return std::nullopt;
}

CalcCodegen::Pass::constant_t CalcCodegen::Pass::conditional(DOH* node, int) {
  DOH* condition = subnode(node, 0);
  bool negated = false;
  // Each 'not' peeled off flips a flag instead of emitting NOT; 'not not x' ends up not negated.
  while (is_kind(condition, "not")) {
    condition = subnode(condition, 0);
    negated = !negated;
  }
  // A conditional may yield a reference or a scope, but its condition is then still computed as a
  // double.
  const constant_t test = visit_as(condition, type_ == 'i' ? 'i' : 'v');
  if (test) {
    // Only the branch taken is stored; the other is still checked.
    const bool then_taken = (type_ == 'i' ? test->i != 0 : calc_truth(test->v)) != negated;
    // Drops the condition's code, so that only the taken branch remains. The other branch is
    // visited first, so an argument it uses can receive its type there, and an error in it still
    // stops the compilation.
    rollback();
    const bool suppressed = suppress_;
    suppress_ = true;
    visit(subnode(node, then_taken ? 2 : 1));
    suppress_ = suppressed;
    return visit(subnode(node, then_taken ? 1 : 2));
  }
  // The code is laid out as condition, JNZ, else branch, JMP, then branch, so JNZ leaps forward
  // when the condition holds. Flag 1 inverts the test for a peeled 'not'; flag 2, absent in
  // short_circuit, goes with a tested value that is not itself the result.
  const size_t to_then = emit_jump(CalcOp::JNZ);
  visit(subnode(node, 2));
  const size_t to_end = emit_jump(CalcOp::JMP);
  patch_jump(to_then, (negated ? 1 : 0) | 2);
  visit(subnode(node, 1));
  patch_jump(to_end, 0);
  return std::nullopt;
}

_calc_val_t CalcCodegen::Pass::constant_value(DOH* node) {
  const char* const not_integer = "non-integer constants are not allowed in the expression";
  if (DOH* text = doh_getattr(node, "value")) {
    // A literal: integers read with base 0 where an integer is wanted.
    if (type_ != 'i') return calc_double(DOHPP::to_double(text));
    if (!doh_getmeta(text, "int")) fail(23, not_integer, node);
    return calc_int(DOHPP::to_int(text));
  }
  const double value = constants_.at(doh_getattr(node, "name"));
  if (type_ != 'i') return calc_double(value);
  int32_t integer = 0;
  // A named constant qualifies only if the conversion loses nothing: 3.0 is accepted, 3.5 fails
  // with 23.
  if (!calc_to_int(value, integer) || integer != value) fail(23, not_integer, node);
  return calc_int(integer);
}

CalcCodegen::Pass::constant_t CalcCodegen::Pass::constant(DOH* node, int) {
  require_value_type(node);
  return push_constant(constant_value(node));
}

CalcCodegen::Pass::constant_t CalcCodegen::Pass::argument(DOH* node, int) {
  const auto k = static_cast<size_t>(DOHPP::to_int(doh_getmeta(doh_getattr(node, "name"), "order"))) + 1;
  // The first use decides the type unless it was fixed already. For x in x + 1 the reference
  // signature gets 'V' and the value signature 'v', and PUSHPVAL is emitted for either;
  // finish_signature later picks the signature.
  char t = reference_signature_[k];
  if (t == '\0') {
    value_signature_[k] = type_;
    t = type_ == 'v' ? 'V' : type_;
    reference_signature_[k] = t;
  }
  const auto parameter = static_cast<int32_t>(k - 1);
  if (t == type_) {
    emit(CalcOp::PUSHP, parameter);
    // A use that needs the reference itself, as in x[1], turns a function's parameter from 'v' to
    // 'V', and PUSHPVAL instructions emitted for it elsewhere then stay as they are.
    value_signature_[k] = t;
  } else if (value_form(t) == type_) {
    emit(CalcOp::PUSHPVAL, parameter);
  } else if (const CalcOp conversion = conversion_opcode(t, type_); conversion != CalcOp::NOP) {
    emit(CalcOp::PUSHP, parameter);
    emit(conversion);
  } else if (const CalcOp deref_conversion = conversion_opcode(value_form(t), type_);
             deref_conversion != CalcOp::NOP) {
    emit(CalcOp::PUSHPVAL, parameter);
    emit(deref_conversion);
  } else {
    fail(31, "invalid type of a local variable or an argument", node);
  }
  return std::nullopt;
}

CalcCodegen::Pass::constant_t CalcCodegen::Pass::subscript(DOH* node, int) {
  DOH* variable = subnode(node, 0);
  DOH* index = subnode(node, 1);
  const bool global_variable = is_kind(variable, "global");
  if (global_variable) {
    // A global that takes one integer is called with the index as argument.
    const CalcCallable* callable = callable_of(doh_getattr(variable, "name"));
    // maximum() is tested first because argument_type(0) of a callable without arguments yields
    // its return type, which may be 'i' as well.
    if (callable->maximum() > 0 && callable->mandatory() < 2 && callable->argument_type(0) == 'i') {
      visit_as(index, 'i');
      compile_call(variable, nullptr, 1);
      return std::nullopt;
    }
    if (callable->mandatory() > 0)
      fail(33, "the type of the global reference doesn't match up", variable);
  }
  if (type_ != 'v' && type_ != 'S') fail(31, "invalid type of subexpression", node);
  const char own_type = type_;
  const char variable_type = type_ == 'v' ? 'V' : type_;
  if (global_variable) {
    type_ = variable_type;
    compile_call(variable, nullptr, 0);
    type_ = own_type;
  } else {
    visit_as(variable, variable_type);
  }
  visit_as(index, 'i');
  // The index was pushed last, above the variable, so it is taken off before DEREF. The operand
  // own_type sets a subscript's DEREF apart from the plain one, which has 0, and carries the
  // wanted type.
  emit(CalcOp::POPR, 1);
  emit(CalcOp::DEREF, own_type);
  return std::nullopt;
}

CalcCodegen::Pass::constant_t CalcCodegen::Pass::scope_operator(DOH* node, int) {
  if (subnode_count(node) == 1) return visit(subnode(node, 0));
  DOH* field = subnode(node, 0);
  const bool local = is_kind(field, "local");
  // A local gives the value of its reference taken at the new scope.
  if (local) require_value_type(node);
  // The scope comes second in the node but is compiled first, ahead of SWAP, so it is evaluated in
  // the surrounding scope; the field's code lies between the two SWAPs.
  visit_as(subnode(node, 1), 'S');
  emit(CalcOp::SWAP, 0);
  if (local) {
    visit_as(field, 'V');
    emit(CalcOp::DEREF, 0);
    emit_conversion(conversion_opcode('v', type_));
  } else {
    visit(field);
  }
  emit(CalcOp::SWAP, -1);
  emit(CalcOp::POPR, 0);
  return std::nullopt;
}

CalcCodegen::Pass::constant_t CalcCodegen::Pass::call(DOH* node, int) {
  DOH* arguments = doh_getattr(node, "subnodes");
  compile_call(node, arguments, arguments ? doh_len(arguments) : 0);
  return std::nullopt;
}

CalcCodegen::Pass::constant_t CalcCodegen::Pass::global(DOH* node, int) {
  if (subnode_count(node) > 0)
    fail(48, "the node should not have any subnodes, but nevertheless has some", node);
  compile_call(node, nullptr, 0);
  return std::nullopt;
}

// Calls the callable of the node's name with `given` arguments: those of the
// list, compiled here, or one already on the stack when there is no list.
void CalcCodegen::Pass::compile_call(DOH* node, DOH* arguments, int given) {
  CalcCallable* callable = callable_of(doh_getattr(node, "name"));
  const char result = callable->return_type();
  bool deref = false;
  CalcOp conversion = CalcOp::NOP;
  // Tried in order: the type as it is, a dereference, a direct conversion, and a dereference
  // followed by a conversion. A 'V' result wanted as 'v' needs only DEREF.
  if (result != type_) {
    if (value_form(result) == type_) {
      deref = true;
    } else if ((conversion = conversion_opcode(result, type_)) == CalcOp::NOP) {
      conversion = conversion_opcode(value_form(result), type_);
      if (conversion == CalcOp::NOP) fail(32, "the function or global name has invalid type", node);
      deref = true;
    }
  }
  const auto count = static_cast<unsigned>(given);
  if (count < callable->mandatory()) fail(26, "too few parameters in call", node);
  if (count > callable->maximum()) fail(27, "too many parameters in call", node);
  for (int k = 0; arguments && k < given; ++k)
    visit_as(doh_list_get(arguments, k), callable->argument_type(static_cast<unsigned>(k)));

  calc_word_t extra;
  // For a compiled formula the extra word holds the bare address of the callee's first code word,
  // so that code must not move or grow while this formula can run. The callee's stack need is
  // added to depth_, so max_depth_ covers the called code as well.
  if (auto* callee = dynamic_cast<CompiledFormula*>(callable)) {
    emit(CalcOp::CALL, given);
    extra.code = callee->code().data();
    emit_extra(extra);
    depth_ += callee->max_depth();
    max_depth_ = std::max(max_depth_, depth_);
  } else {
    emit(CalcOp::EXTCALL, given);
    extra.callable = callable;
    emit_extra(extra);
  }
  if (deref) emit(CalcOp::DEREF, 0);
  emit_conversion(conversion);
}

CalcCodegen::Pass::constant_t CalcCodegen::Pass::abort(DOH* node, int) {
  const char saved = type_;
  // The code is read straight through constant_value, without a visit, so no constant is pushed;
  // the type 'i' makes a non-integer fail with 23.
  type_ = 'i';
  const int code = constant_value(doh_getattr(node, "code")).i;
  type_ = saved;
  if (code < 1 || code > 1999999999) fail_here(21, "the parameter to 'abort' is out of range");
  emit(CalcOp::RAISE, code);
  return std::nullopt;
}

}  // namespace KVOLAP
