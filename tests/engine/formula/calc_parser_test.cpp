/*
 * Checks the trees, name tables and errors that come from parsing formula text. The text goes into
 * the parser's own lexer after a reset, and parse returns a tree or null, with the code, message
 * and location left in the parser. Trees are dictionaries of attributes, which render turns into a
 * short prefix text for comparison. Names are shared objects that carry extra facts as meta
 * entries, such as their order or argument counts. The last test counts on all parsers and trees
 * being destroyed before the object system shuts down.
 */
#include "engine/formula/calc_parser.h"
#include "engine/formula/env_singleton.h"
#include "engine/formula/macro_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace KVOLAP {
namespace {

// An absent entry and the none object are different answers, so they get different texts.
std::string parser_text_of(DOH* object) {
  if (!object) return "<null>";
  return object == doh_none() ? "<None>" : static_cast<const char*>(doh_data(object));
}

std::string attr(DOH* node, const char* name) {
  return parser_text_of(doh_getattr(node, name));
}
// Meta entries belong to the object itself, such as a name used as a key, and are separate from
// the attributes of a tree node.
std::string meta(DOH* object, const char* name) {
  return parser_text_of(doh_getmeta(object, name));
}

// The tree as a compact prefix text: (kind operands...), names and literals bare.
std::string render(DOH* node) {
  const std::string type = attr(node, "type");
  if (type == "local" || type == "global" || type == "param") return attr(node, "name");
  if (type == "const") {
    DOH* value = doh_getattr(node, "value");
    // A literal has a value, while a named constant has just a name and is shown with "#", so #PI
    // and the number 1 cannot be confused.
    return value ? parser_text_of(value) : "#" + attr(node, "name");
  }
  std::string out = "(" + (type == "call" ? attr(node, "name") : type);
  // The operand of abort is kept under "code" and not among the subnodes, so the loop below would
  // leave it out.
  if (type == "abort") out += " " + render(doh_getattr(node, "code"));
  if (DOH* subnodes = doh_getattr(node, "subnodes")) {
    for (int i = 0; i < doh_len(subnodes); ++i) out += " " + render(doh_list_get(subnodes, i));
  }
  return out + ")";
}

// One parser lives for the length of a test and handles several texts in turn, so each test also
// covers its reuse after failures.
class CalcParserTest : public ::testing::Test {
 protected:
  PTDirectSmartPtr<AST> parse(const std::string& text) {
    parser_.lexer().reset();
    parser_.lexer().set_input(text.c_str(), -1);
    return parser_.parse();
  }
  // A failed parse comes back as a text starting with "error:", so a table row then shows the
  // parser's message instead of stopping the test.
  std::string tree(const std::string& text) {
    auto ast = parse(text);
    if (!ast) return "error: " + parser_text_of(parser_.message());
    return render(doh_getattr(ast->root(), "expression"));
  }
  // Keys of a name table in order of registration, with their "order" meta.
  static std::string locals(const AST& ast) {
    std::string out;
    DOH* keys = doh_keys(ast.locals());
    for (int i = 0; i < doh_len(keys); ++i) {
      DOH* key = doh_list_get(keys, i);
      out += (out.empty() ? "" : " ") + parser_text_of(key) + "=" + meta(key, "order");
    }
    // The key list was made for this call and belongs to it, unlike the attributes read elsewhere
    // here, which stay with their tree.
    doh_delete(keys);
    return out;
  }

  CalcParser parser_;
};

// The order differs from common languages in places. Unary minus binds tighter than the power, so
// -a^b is (-a)^b, and powers group from the left. "not" is weaker than a comparison but stronger
// than "and", and "eqv" is weaker than "or". Comparisons can be chained and group from the left,
// so a < b < c compares the result of a < b with c.
TEST_F(CalcParserTest, PrecedenceAndAssociativity) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"-a^b", "(pow (uminus a) b)"},
      {"a^b^c", "(pow (pow a b) c)"},
      {"a^-b", "(pow a (uminus b))"},
      {"!a == b", "(not (eq a b))"},
      {"not a and b", "(and (not a) b)"},
      {"a < b < c", "(lt (lt a b) c)"},
      {"a or b and c", "(or a (and b c))"},
      {"a eqv b or c", "(eqv a (or b c))"},
      {"a xor b or c", "(or (xor a b) c)"},
      {"a + b * c - d", "(sub (add a (mul b c)) d)"},
      {"a +% b -% c *% d /% e", "(subp (addp a b) (divp (mulp c d) e))"},
      {"a / b div c mod d", "(mod (divi (div a b) c) d)"},
      {"a <> b != c <= d >= e > f", "(gt (ge (le (ne (ne a b) c) d) e) f)"},
      {"+a && b || c", "(or (and (uplus a) b) c)"},
      {"if(a, 1, 2.5) + abort(3)", "(add (if a 1 2.5) (abort 3))"},
      {"abort(ns::#C)", "(abort #ns:C)"},
      {"a[i + 1] @ $g", "(at (subscript a (add i 1)) $g)"},
      {"ns::sub::f(1) + #PI + ns::#E", "(add (add (ns:sub:f 1) #PI) #ns:E)"},
      {"f(a, b)", "(f a b)"},
      {"f(a, b + 1)", "(f a (add b 1))"},
      {"f()", "(f)"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(tree(text), expected) << text;
}

// The messages use the token names of the grammar. The possible continuations are listed where
// they are few; after "a +" just the unexpected token is named.
TEST_F(CalcParserTest, SyntaxErrorMessages) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"if 1", "syntax error, unexpected TK_INTEGER, expecting '('"},
      {"abort(1.5)",
       "syntax error, unexpected TK_FLOAT, expecting TK_IDENTIFIER or TK_UPCASE_IDENTIFIER or "
       "TK_NAMED_CONSTANT or TK_INTEGER"},
      {"a b", "syntax error, unexpected TK_IDENTIFIER, expecting $end"},
      {"a then 1", "syntax error, unexpected TK_THEN, expecting $end"},
      {"a +", "syntax error, unexpected $end"},
      {"(a", "syntax error, unexpected $end"},
      {"", "syntax error, unexpected $end"},
      {"a::1",
       "syntax error, unexpected TK_INTEGER, expecting TK_IDENTIFIER or TK_UPCASE_IDENTIFIER or "
       "TK_NAMED_CONSTANT"},
      {"$x @ 1",
       "syntax error, unexpected TK_INTEGER, expecting TK_IDENTIFIER or TK_UPCASE_IDENTIFIER or "
       "TK_GLOBAL_IDENTIFIER"},
      {"a @ b @ c", "syntax error, unexpected '@', expecting $end"},
      {"if(1, 2)", "syntax error, unexpected ')'"},
      {"1) = 2", "syntax error, unexpected TK_LAMBDADEF, expecting $end"},
      {"f(x) = 1) = 2", "syntax error, unexpected TK_LAMBDADEF, expecting $end"},
      {"f(1) = 2", "syntax error, unexpected TK_LAMBDADEF, expecting ')'"},
      {"a::f(x) = 1", "syntax error, unexpected TK_LAMBDADEF, expecting ')'"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_FALSE(parse(text)) << text;
    EXPECT_EQ(parser_.code(), 16) << text;
    EXPECT_EQ(parser_text_of(parser_.message()), expected) << text;
    // The offending text is recorded for lexical errors; a syntax error leaves the none object
    // here.
    EXPECT_EQ(parser_.token_text(), doh_none()) << text;
  }
}

TEST_F(CalcParserTest, ErrorLocationIsTheOffendingToken) {
  EXPECT_FALSE(parse("a +\n  b c"));
  EXPECT_EQ(parser_.location().first_line, 1);
  // On the second line b alone would complete the sum, so the error sits at c, which covers column
  // 4 up to 5.
  EXPECT_EQ(parser_.location().first_column, 4);
  EXPECT_EQ(parser_.location().last_column, 5);
}

// The dot stops the lexer, which would also be a syntax error for the grammar. The lexer's code 5
// and its text are kept because they say more than an unexpected invalid token would.
TEST_F(CalcParserTest, LexicalErrorWinsOverSyntaxError) {
  EXPECT_FALSE(parse("a + {b.c}"));
  EXPECT_EQ(parser_.code(), 5);
  EXPECT_EQ(parser_text_of(parser_.message()), "Illegal character in a quoted identifier");
  EXPECT_EQ(parser_text_of(parser_.token_text()), ".");

  // The next parse starts from a clean record.
  EXPECT_TRUE(parse("a"));
  EXPECT_EQ(parser_.code(), 0);
  EXPECT_EQ(parser_text_of(parser_.message()), "");
}

// Open parentheses and unary signs both pile up until the innermost operand is read. 20000 of them
// exceed the limit and give an ordinary error with code 16, after which the same parser goes on to
// accept 1500.
TEST_F(CalcParserTest, DeepNestingOverflowsTheStackCleanly) {
  EXPECT_FALSE(parse(std::string(20000, '(') + "1"));
  EXPECT_EQ(parser_.code(), 16);
  EXPECT_EQ(parser_text_of(parser_.message()), "parser stack overflow");
  EXPECT_FALSE(parse(std::string(20000, '-') + "1"));
  EXPECT_EQ(parser_text_of(parser_.message()), "parser stack overflow");
  // Deep but within the limit.
  EXPECT_TRUE(parse(std::string(1500, '-') + "1"));
}

// The inputs of a plain formula are numbered by first appearance, so b is 0 and a is 1 although a
// comes first in the alphabet. The formula has no name, which is stored as the none object and not
// left out.
TEST_F(CalcParserTest, PlainFormulaNamesItsInputs) {
  auto ast = parse("b * (a + b)");
  ASSERT_TRUE(ast);
  EXPECT_EQ(ast->name(), doh_none());
  EXPECT_EQ(doh_getattr(ast->root(), "name"), doh_none());
  EXPECT_EQ(attr(ast->root(), "type"), "root");
  EXPECT_EQ(locals(*ast), "b=0 a=1");
  DOH* mul = doh_getattr(ast->root(), "expression");
  DOH* add = doh_list_get(doh_getattr(mul, "subnodes"), 1);
  // The node counts the pairs of parentheses around it: 1 here and 2 for ((a)).
  EXPECT_EQ(attr(add, "parenthesis"), "1");
  // The temporary tree lives until the end of the statement, and attr returns a copy of the text,
  // so nothing refers to the tree afterwards.
  EXPECT_EQ(attr(parse("((a))")->root(), "type"), "root");
  EXPECT_EQ(attr(doh_getattr(parse("((a))")->root(), "expression"), "parenthesis"), "2");

  // Every occurrence of a name is one object.
  DOH* b1 = doh_getattr(doh_list_get(doh_getattr(mul, "subnodes"), 0), "name");
  DOH* b2 = doh_getattr(doh_list_get(doh_getattr(add, "subnodes"), 1), "name");
  // The pointers are compared, not the texts, because meta entries set on a name must be seen
  // wherever it is used.
  EXPECT_EQ(b1, b2);

  const calccomp_location_t* where = AST::node_location(add);
  ASSERT_NE(where, nullptr);
  // The location is that of the operator: in "b * (a + b)" the plus sign is at column 7, while its
  // left operand starts at 5.
  EXPECT_EQ(where->first_column, 7);
}

TEST_F(CalcParserTest, FunctionDefinitions) {
  auto ast = parse("f(x, y) = x * y");
  ASSERT_TRUE(ast);
  EXPECT_EQ(parser_text_of(ast->name()), "f");
  EXPECT_EQ(locals(*ast), "x=0 y=1");
  EXPECT_EQ(render(doh_getattr(ast->root(), "expression")), "(mul x y)");

  ast = parse("f() = 1");
  ASSERT_TRUE(ast);
  EXPECT_EQ(parser_text_of(ast->name()), "f");

  // y becomes a local through the parameter reading of the call.
  ast = parse("f(x) = g(x, y)");
  ASSERT_TRUE(ast);
  EXPECT_EQ(locals(*ast), "x=0 y=1");
  DOH* call = doh_getattr(ast->root(), "expression");
  // A call with nothing but names as arguments reads the same as the start of a definition, so its
  // arguments have the type "param".
  EXPECT_EQ(attr(doh_list_get(doh_getattr(call, "subnodes"), 1), "type"), "param");
  EXPECT_EQ(attr(doh_list_get(doh_getattr(call, "subnodes"), 1), "order"), "1");

  // With any other argument the call is built through the expression reading.
  ast = parse("g(x, y + 1)");
  ASSERT_TRUE(ast);
  // The assignment to ast released the earlier tree, so the call has to be fetched again from the
  // new one.
  call = doh_getattr(ast->root(), "expression");
  EXPECT_EQ(attr(doh_list_get(doh_getattr(call, "subnodes"), 0), "type"), "local");
}

TEST_F(CalcParserTest, FunctionDefinitionErrors) {
  EXPECT_FALSE(parse("f(x, x) = x"));
  EXPECT_EQ(parser_.code(), 14);
  EXPECT_EQ(parser_text_of(parser_.message()), "Duplicate parameter name in function definition");
  // The location is that of the second x, the repeated one, and not of the first or of the
  // function name.
  EXPECT_EQ(parser_.location().first_column, 5);
  EXPECT_EQ(parser_.token_text(), doh_none());

  // Outside a call, a name in the body of a definition has to be one of its parameters. This y at
  // column 11 is refused, while the y in g(x, y) above is accepted as a new local.
  EXPECT_FALSE(parse("f(x) = x + y"));
  EXPECT_EQ(parser_.code(), 16);
  EXPECT_EQ(parser_text_of(parser_.message()), "identifier is not a member of the parameter list");
  EXPECT_EQ(parser_.location().first_column, 11);
}

// The tables list each distinct name once, however often it occurs, and keep the kinds apart. A
// global keeps its "$" in the key and is not listed among the locals.
TEST_F(CalcParserTest, NameTables) {
  auto ast = parse("$total / 2");
  ASSERT_TRUE(ast);
  EXPECT_EQ(doh_len(ast->locals()), 0);
  ASSERT_EQ(doh_len(ast->globals()), 1);
  EXPECT_NE(doh_getattr(ast->globals(), "$total"), nullptr);

  ast = parse("ns::sub::f(1) + ns::sub::f(1, 2)");
  ASSERT_TRUE(ast);
  // Both calls use the same qualifier, so the table holds one entry. Its key joins the parts with
  // single colons and ends with one.
  EXPECT_EQ(doh_len(ast->qualifiers()), 1);
  EXPECT_NE(doh_getattr(ast->qualifiers(), "ns:sub:"), nullptr);
  ASSERT_EQ(doh_len(ast->calls()), 1);
  DOH* f = doh_getattr(ast->calls(), "ns:sub:f");
  ASSERT_NE(f, nullptr);
  // The single entry covers both calls: the smallest argument count seen is 1 and the largest is
  // 2.
  EXPECT_EQ(meta(f, "minarg"), "1");
  EXPECT_EQ(meta(f, "maxarg"), "2");
  EXPECT_EQ(meta(f, "qualifier"), "ns:sub:");
  EXPECT_EQ(meta(f, "ident"), "f");
  // The entry keeps the place of the latest call. The first takes 13 characters and " + " three
  // more, so the second starts at column 16.
  EXPECT_EQ(AST::node_location(f)->first_column, 16);

  ast = parse("abort(#CODE)");
  ASSERT_TRUE(ast);
  DOH* code = doh_getattr(doh_getattr(ast->root(), "expression"), "code");
  EXPECT_EQ(attr(code, "type"), "const");
  EXPECT_EQ(attr(code, "name"), "CODE");
  EXPECT_NE(doh_getattr(ast->constants(), "CODE"), nullptr);

  ast = parse("a[i + 1] + 7");
  ASSERT_TRUE(ast);
  DOH* subscript = doh_list_get(doh_getattr(doh_getattr(ast->root(), "expression"), "subnodes"), 0);
  EXPECT_EQ(attr(subscript, "type"), "subscript");
  DOH* a = doh_list_get(doh_getattr(subscript, "subnodes"), 0);
  // The operand is marked when it is subscripted, so later steps can see this from the node
  // without searching for its parent.
  EXPECT_NE(doh_getmeta(a, "subscript"), nullptr);
  DOH* seven = doh_list_get(doh_getattr(doh_getattr(ast->root(), "expression"), "subnodes"), 1);
  // The mark for an integer literal is on the value object and not on the node that holds it.
  EXPECT_NE(doh_getmeta(doh_getattr(seven, "value"), "int"), nullptr);
}

// The tree must hold its own references to its names and nodes, because the parser and its lexer
// are gone before it is read.
TEST_F(CalcParserTest, TreeOutlivesTheParser) {
  PTDirectSmartPtr<AST> ast;
  {
    CalcParser parser;
    parser.lexer().reset();
    parser.lexer().set_input("f(x) = x + 1", -1);
    ast = parser.parse();
  }
  ASSERT_TRUE(ast);
  EXPECT_EQ(render(doh_getattr(ast->root(), "expression")), "(add x 1)");
}

}  // namespace
}  // namespace KVOLAP

namespace KVOLAP {
namespace {

// Every parse, failed or not, and every tree gives back all its objects.
TEST(FrontEndLifetimeTest, ReleasesEveryObject) {
  {
    // The parsers and the vector live in an inner block, so they have released their objects
    // before the shutdown below looks for leftovers.
    CalcParser parser;
    MacroParser macros;
    std::vector<PTDirectSmartPtr<AST>> trees;
    for (const char* text : {"b * (a + b)", "f(x, y) = x * y", "f(x) = g(x, y)", "f(a, b + 1)",
                             "ns::sub::f(1) + ns::#C + $g[2] @ h", "abort(#CODE)", "f(x, x) = x",
                             "f(x) = y", "a b", "a + {b.c}", "((((1", "/* open"}) {
      // Both parsers take each text, so the macro parser's failure paths are covered too. The cast
      // gives the two list elements one pointer type, which the loop needs to deduce its list.
      for (CalcParser* p : {&parser, static_cast<CalcParser*>(&macros)}) {
        p->lexer().reset();
        p->lexer().set_input(text, -1);
        // Failed parses add null pointers. Successful trees stay alive while later texts are
        // parsed, so many trees exist side by side until the block ends.
        trees.push_back(p->parse());
      }
    }
  }
  // The kept formula objects (other tests of this program made them) go first.
  env::shutdown();
  // The result is an object that is still in use, or null if nothing is left. On failure its type
  // name is printed as a first hint to the leak.
  DOH* busy = doh_shutdown();
  EXPECT_EQ(busy, nullptr) << (busy ? doh_type_name(doh_type_of(busy)) : "");
}

}  // namespace
}  // namespace KVOLAP
