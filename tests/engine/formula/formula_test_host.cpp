/*
 * Provides native test functions, a shared global context and the helpers that take formula text
 * to a result or a listing. The functions take arguments and registers from the engine, and
 * test_globals registers them under the names that formulas use. To run a text, the fixture parses
 * it, marks its locals as value references, generates code, binds the parameters and executes.
 */
#include "formula_test_host.h"

#include <bit>
#include <cstring>

#include "engine/formula/calc_context.h"
#include "support/doh/dohpp.h"

namespace KVOLAP::testing {

namespace {

// Register 0 holds the current scope. At scope 5, $parent gives 4 and $parent[3] gives 2.
void parent(_calc_val_t& result, CalcEngine& engine) {
  const int offset = engine.argument_count() > 0 ? engine.arguments()[0].i : 1;
  result = calc_int(engine.reg(0).i - offset);
}
void self(_calc_val_t& result, CalcEngine&) {
  result = calc_int(0);
}
void two(_calc_val_t& result, CalcEngine& engine) {
  result.v = engine.arguments()[0].i + engine.arguments()[1].i;
}
// The result is written as a double to match the v in its signature, whereas dim is declared to
// return i and uses calc_int.
void as_double(_calc_val_t& result, CalcEngine& engine) {
  result.v = engine.arguments()[0].i;
}
void dim(_calc_val_t& result, CalcEngine& engine) {
  result = calc_int(engine.arguments()[0].i);
}

CalcCallableP proxy(CalcFnProxy::routine_t routine, const char* signature) {
  return CalcCallableP(new CalcFnProxy(routine, signature, 0));
}

}  // namespace

CalcContext* test_globals() {
  // Built on the first call and then shared by every fixture, so a name added to it by one test
  // would be seen by later ones.
  static const CalcContextP globals = [] {
    CalcContextP context(new CalcContext());
    CalcContextP magic(new CalcContext());
    magic->insert_callable("$parent", proxy(parent, "S|i").get());
    magic->insert_callable("$self", proxy(self, "V").get());
    magic->insert_callable("$two", proxy(two, "vii").get());
    context->add_namespace("__magic__", magic.get());
    context->insert_callable("I", proxy(as_double, "vi").get());
    context->insert_callable("Dim", proxy(dim, "iS").get());
    return context;
  }();
  return globals.get();
}

CompiledFormulaP FormulaFixture::compile_facts(const std::string& text) {
  compiler_.lexer().reset();
  compiler_.lexer().set_input(text.c_str(), -1);
  const PTDirectSmartPtr<AST> ast = compiler_.parse();
  if (!ast) return nullptr;
  // The type must be set between parsing and code generation, so that the generated code reads
  // each local through the host.
  DOH* keys = doh_keys(ast->locals());
  for (int i = 0; i < doh_len(keys); ++i)
    doh_setmeta(doh_getattr(ast->locals(), doh_list_get(keys, i)), "datatype", "V");
  doh_delete(keys);
  return compiler_.compile(ast.get(), true);
}

double FormulaFixture::run(const std::string& text, const std::vector<double>& values, int scope) {
  const CompiledFormulaP formula = compile_facts(text);
  // The message carries the formula and the compiler's error, since a null formula can't be run.
  if (!formula) throw std::runtime_error(text + ": " + error());
  TableCalculator calculator(formula.get(), values);
  // Parameter k is bound to reference k, so with values {3, 4} the first local reads 3 and the
  // second 4. With too few values, the host's at() throws when the missing one is read.
  for (unsigned k = 0; k < formula->mandatory(); ++k) calculator.set_argument(k, static_cast<int>(k), 'V');
  return calculator.engine().execute(*formula, scope);
}

std::string FormulaFixture::error() const {
  std::string out = std::to_string(compiler_.code()) + " " +
                    static_cast<const char*>(doh_data(compiler_.message()));
  if (compiler_.token_text() != doh_none())
    out += " [" + std::string(static_cast<const char*>(doh_data(compiler_.token_text()))) + "]";
  return out;
}

std::string disassemble(const CompiledFormula& formula) {
  std::string out;
  const auto& code = formula.code();
  // Advancing by the instruction's length skips the number stored after PUSHC, which would
  // otherwise be decoded as an opcode.
  for (size_t at = 0; at < code.size(); at += static_cast<size_t>(opcode_length(code[at]))) {
    const auto op = static_cast<CalcOp>(code[at].ins.opcode);
    const int32_t operand = code[at].ins.operand;
    if (!out.empty()) out += "; ";
    out += opcode_mnemonic(op);
    switch (op) {
      case CalcOp::PUSHC: {
        char text[32];
        std::snprintf(text, sizeof text, " %g", code[at + 1].number);
        out += text;
        break;
      }
      case CalcOp::JNZ:
        // The low two bits are flags and the rest is the distance: operand 14 prints as 3/2.
        out += " " + std::to_string(operand >> 2) + "/" + std::to_string(operand & 3);
        break;
      case CalcOp::DEREF:
        // A nonzero operand is a type letter, so 83 prints as S.
        out += operand == 0 ? " 0" : " " + std::string(1, static_cast<char>(operand));
        break;
      case CalcOp::PUSHP: case CalcOp::PUSHPVAL: case CalcOp::SWAP: case CalcOp::POPR:
      case CalcOp::IPUSHC: case CalcOp::CALL: case CalcOp::EXTCALL: case CalcOp::JMP:
      case CalcOp::RAISE: case CalcOp::EQ: case CalcOp::LT: case CalcOp::ILT: case CalcOp::XOR:
        out += " " + std::to_string(operand);
        break;
      default:
        break;
    }
  }
  return out;
}

bool same_value(double a, double b) {
  // Comparing bits lets a NaN match an identical NaN, which == never does; == in turn accepts 0.0
  // and -0.0, whose bits differ.
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || a == b;
}

}  // namespace KVOLAP::testing
