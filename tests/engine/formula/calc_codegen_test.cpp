// What the code generator emits, how it types arguments and which errors it
// records.
#include <gtest/gtest.h>

#include "engine/formula/ast.h"
#include "engine/formula/calc_builtins.h"
#include "engine/formula/calc_error_value.h"
#include "formula_test_host.h"

namespace KVOLAP::testing {
namespace {

// Each row fixes two results of one compile, the signature and the disassembled program. The rows
// show constants folded, as 2 + 3 * 4 to 14, and branches with a known condition dropped, as in
// if(1, x, y). They also show comparisons rewritten: x > y pushes y first and tests y < x with LT
// 0, while x >= y keeps the order and negates the test with LT 1.
TEST(CalcCodegenTest, EmittedCode) {
  const struct {
    const char* text;
    bool facts;  // locals declared as value references
    // The first letter stands for the result, and one more follows per parameter. The input of a
    // plain formula is V even without declared facts, while the parameter of a definition such as
    // f(x) is v and is read with PUSHP instead of PUSHPVAL.
    const char* signature;
    // The first number of JNZ and the number of JMP are distances in code cells past the jump. JNZ
    // 3/3 skips PUSHC 2, which takes two cells, and JMP 2, which takes one. After the slash, an
    // odd number jumps on a false value and an even one on a true value, hence 1 for "and" but 0
    // for "or".
    const char* code;
  } cases[] = {
      {"2 + 3 * 4", true, "v", "PUSHC 14; RET"},
      {"a * 2", true, "vV", "PUSHPVAL 0; PUSHC 2; MUL; RET"},
      {"a * 2", false, "vV", "PUSHPVAL 0; PUSHC 2; MUL; RET"},
      {"f(x) = x * 2", false, "vv", "PUSHP 0; PUSHC 2; MUL; RET"},
      {"x and y", true, "vVV", "PUSHPVAL 0; JNZ 1/1; PUSHPVAL 1; RET"},
      {"x or y", true, "vVV", "PUSHPVAL 0; JNZ 1/0; PUSHPVAL 1; RET"},
      {"5 or x", true, "vV", "PUSHC 5; RET"},
      {"0 and x", true, "vV", "PUSHC 0; RET"},
      {"2 and x", true, "vV", "PUSHPVAL 0; RET"},
      {"x > y", true, "vVV", "PUSHPVAL 1; PUSHPVAL 0; LT 0; RET"},
      {"x >= y", true, "vVV", "PUSHPVAL 0; PUSHPVAL 1; LT 1; RET"},
      {"if(not x, 1, 2)", true, "vV", "PUSHPVAL 0; JNZ 3/3; PUSHC 2; JMP 2; PUSHC 1; RET"},
      {"if(not not x, 1, 2)", true, "vV", "PUSHPVAL 0; JNZ 3/2; PUSHC 2; JMP 2; PUSHC 1; RET"},
      {"if(1, x, y)", true, "vVV", "PUSHPVAL 0; RET"},
      {"round(x, -y)", true, "vVV", "PUSHPVAL 0; PUSHPVAL 1; CVTFLTI; INEG; EXTCALL 2; RET"},
      {"round(x, if(0, 1, 2))", true, "vV", "PUSHPVAL 0; IPUSHC 2; EXTCALL 2; RET"},
      {"round(x, 1 +% 2)", true, "vV", "PUSHPVAL 0; IPUSHC 1; EXTCALL 2; RET"},
      {"I(010) + 010", true, "v", "IPUSHC 8; EXTCALL 1; PUSHC 10; ADD; RET"},
      {"I(x == 1)", true, "vV", "PUSHPVAL 0; CVTFLTI; IPUSHC 1; EQ 0; CVTFLTI; EXTCALL 1; RET"},
      {"x[1]", true, "vV", "PUSHP 0; IPUSHC 1; POPR 1; DEREF v; RET"},
      {"x @ $parent", true, "vV", "EXTCALL 0; SWAP 0; PUSHP 0; DEREF 0; SWAP -1; POPR 0; RET"},
      {"$self", true, "v", "EXTCALL 0; DEREF 0; RET"},
      {"x @ $parent[2]", true, "vV", "IPUSHC 2; EXTCALL 1; SWAP 0; PUSHP 0; DEREF 0; SWAP -1; POPR 0; RET"},
      {"abort(1999999999)", true, "v", "RAISE 1999999999; RET"},
      // A parameter that no code reads still takes its place in the frame.
      {"x + (0 and y) + z", true, "vVVV", "PUSHPVAL 0; PUSHC 0; ADD; PUSHPVAL 2; ADD; RET"},
      {"x + (0 and y) + z", false, "vVVV", "PUSHPVAL 0; PUSHC 0; ADD; PUSHPVAL 2; ADD; RET"},
  };
  for (const auto& c : cases) {
    FormulaFixture fixture;
    const CompiledFormulaP formula = c.facts ? fixture.compile_facts(c.text) : fixture.compile(c.text);
    // The assertion leaves the whole test at the first row that fails to compile, because the two
    // checks below dereference the formula.
    ASSERT_TRUE(formula) << c.text << ": " << fixture.error();
    EXPECT_EQ(formula->signature(), c.signature) << c.text;
    EXPECT_EQ(disassemble(*formula), c.code) << c.text;
  }
}

// Without folding, 2, 3 and 4 would lie on the stack together before the multiplication and the
// depth would be 3. A depth of 1 shows that the program pushes just the finished 14.
TEST(CalcCodegenTest, FoldedFormulaNeedsOneCell) {
  FormulaFixture fixture;
  const CompiledFormulaP formula = fixture.compile("2 + 3 * 4");
  ASSERT_TRUE(formula);
  EXPECT_EQ(formula->max_depth(), 1);
  EXPECT_EQ(formula->mandatory(), 0u);
}

// A definition yields a lambda that keeps its own name and its parameter names in order of
// declaration. Both parameters count in the signature, so two of them give three letters with the
// result.
TEST(CalcCodegenTest, FunctionDefinitionsKeepTheirNames) {
  FormulaFixture fixture;
  const CompiledFormulaP formula = fixture.compile("Area(w, h) = w * h");
  ASSERT_TRUE(formula) << fixture.error();
  EXPECT_EQ(formula->lambda_name(), "Area");
  EXPECT_EQ(formula->parameter_names(), (std::vector<std::string>{"w", "h"}));
  EXPECT_EQ(formula->signature(), "vvv");
  // The formula records its context by serial number, so the link can be checked by comparing two
  // numbers.
  EXPECT_EQ(formula->context_serial(), test_globals()->serial());
}

// The limits of abort are pinned from outside here: 0 and 2000000000 are refused, while
// EmittedCode compiles 1999999999. A leading zero means octal where an integer is wanted, so 010
// is 8 there and 08 has no value. The row if(1, 2, round(1, 2.5)) shows that a branch which would
// be dropped is still checked.
TEST(CalcCodegenTest, CompileErrors) {
  const struct {
    const char* text;
    // The expected text is the numeric code, a space and the message, with the name concerned in
    // brackets where the error has one.
    const char* error;
  } cases[] = {
      {"abort(0)", "21 the parameter to 'abort' is out of range"},
      {"abort(2000000000)", "21 the parameter to 'abort' is out of range"},
      {"max(1)", "26 too few parameters in call [max]"},
      {"abs(1, 2)", "27 too many parameters in call [abs]"},
      {"ns::f(1)", "17 context has no item 'ns:'"},
      {"round(x, 08)", "1 object is not an integer"},
      {"round(x, 3000000000)", "1 object is not an integer"},
      {"nosuch(1)", "19 function not found [nosuch]"},
      {"#NOSUCH + 1", "18 constant not found [NOSUCH]"},
      {"$nosuch", "20 global name not found [$nosuch]"},
      {"round(x, 2.5)", "23 non-integer constants are not allowed in the expression"},
      {"round(x, y +% 2)", "34 the operation is not supported for integer operands"},
      {"if(1, 2, round(1, 2.5))", "23 non-integer constants are not allowed in the expression"},
      {"$parent + 1", "32 the function or global name has invalid type [$parent]"},
      {"$two[1]", "33 the type of the global reference doesn't match up [$two]"},
      {"Dim(1)", "31 invalid type of subexpression"},
      {"Dim(x) + x", "31 invalid type of a local variable or an argument [x]"},
      {"I(y[1])", "31 invalid type of subexpression"},
  };
  for (const auto& c : cases) {
    FormulaFixture fixture;
    EXPECT_FALSE(fixture.compile(c.text)) << c.text;
    EXPECT_EQ(fixture.error(), c.error) << c.text;
  }
}

TEST(CalcCodegenTest, ErrorsArePlacedAtTheirNode) {
  FormulaFixture fixture;
  EXPECT_FALSE(fixture.compile("1 +\n  nosuch(2)"));
  EXPECT_EQ(fixture.compiler().location().first_line, 1);
  EXPECT_EQ(fixture.compiler().location().first_column, 2);
  // The next compile starts from a clean record.
  EXPECT_TRUE(fixture.compile("1"));
  EXPECT_EQ(fixture.compiler().code(), 0);
}

TEST(CalcCodegenTest, NamedConstantsWhereIntegersAreWanted) {
  // Declared before the fixture, the context is destroyed after it, so the raw pointer handed over
  // stays valid for the fixture's whole life.
  CalcContextP context(new CalcContext());
  context->add_constant("TWO", 2);
  context->add_constant("HALF", 0.5);
  context->add_constant("CODE", 7);
  FormulaFixture fixture(context.get());
  EXPECT_EQ(fixture.run("round(x, #TWO)", {1.2345}), 1.23);
  EXPECT_EQ(calc_result_code(fixture.run("abort(#CODE)")), 7);
  EXPECT_FALSE(fixture.compile("round(x, #HALF)"));
  EXPECT_EQ(fixture.error(), "23 non-integer constants are not allowed in the expression [HALF]");
}

// With no context at all, even $self, which EmittedCode compiles, ends in the ordinary error 20
// for an unknown global name.
TEST(CalcCodegenTest, MissingGlobalsNamespace) {
  CalcCompiler compiler(nullptr, nullptr);
  EXPECT_FALSE(compiler.compile("$self"));
  EXPECT_EQ(compiler.code(), 20);
}

}  // namespace
// Long flat chains compile in a loop and free without one level of
// recursion per term; nesting too deep for that is refused cleanly.
TEST(CalcCodegenTest, LongChainsCompileRunAndFree) {
  const struct {
    const char* op;
    // The chains group from the left over 29999 operators. With "<" the running value goes 1, 0,
    // 1, 0 and so on, and the odd number of steps ends at 0; "xor" alternates in the same way.
    // "<=" and "==" stay at 1 from the first step.
    double value;  // with x = 1
  } cases[] = {{"+", 30000}, {" and ", 1}, {" < ", 0}, {" <= ", 1}, {" == ", 1}, {" xor ", 0}};
  for (const auto& c : cases) {
    std::string text = "x";
    // The text already holds one x, so counting from 1 gives exactly 30000 terms.
    for (int i = 1; i < 30000; ++i) text += std::string(c.op) + "x";
    FormulaFixture fixture;
    EXPECT_EQ(fixture.run(text, {1}), c.value) << c.op;
  }
  FormulaFixture fixture;
  std::string text = "x";
  for (int i = 1; i < 200000; ++i) text += "+x";
  EXPECT_EQ(fixture.run(text, {1}), 200000);

  // Deeper nesting than the parser lets through (a tree built otherwise) is
  // refused, not followed to the end of the stack; the tree still frees.
  PTDirectSmartPtr<AST> ast(new AST);
  // The tree is built from the inside out: a constant 1 is wrapped in 100000 unary minus nodes,
  // the newest becoming the operand of the next.
  DOH* node = doh_new_hash();
  doh_setattr_cstring(node, "type", "const");
  doh_setattr_cstring(node, "value", "1");
  for (int i = 0; i < 100000; ++i) {
    DOH* outer = doh_new_hash();
    doh_setattr_cstring(outer, "type", "uminus");
    DOH* subnodes = doh_new_list();
    doh_list_insert(subnodes, -2, node);
    // The list keeps its own reference to the node after the insert, so the local one is given up
    // at once. Holding on to it would leave each level alive after the tree is freed.
    doh_delete(node);
    doh_setattr(outer, "subnodes", subnodes);
    doh_delete(subnodes);
    node = outer;
  }
  doh_setattr(ast->root(), "expression", node);
  doh_delete(node);
  EXPECT_FALSE(fixture.compiler().compile(ast.get(), true));
  // Code 1 is also used for texts that are not integers, so the message is what tells this refusal
  // apart.
  EXPECT_EQ(fixture.error(), "1 the expression is nested too deeply");
}

}  // namespace KVOLAP::testing
