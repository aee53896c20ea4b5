/*
 * Checks how formula text is cut into tokens, with their values, positions and errors. A scan
 * resets the lexer, gives it the text with a length and calls yylex until it returns 0 at the end
 * or TK_INVALID at an error. The value and location then describe the latest token, and last_error
 * holds the code, message and offending text. The state lives in the lexer from call to call, so
 * the reset has to come before each new input.
 */
#include "engine/formula/calc_lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/formula/calc_token.h"
#include "support/olap_exception.h"

namespace KVOLAP {
namespace {

// The none object gets a text of its own, so a token without a value differs from one with an
// empty value.
std::string lexer_text_of(DOH* object) {
  return object == doh_none() ? "<None>" : static_cast<const char*>(doh_data(object));
}

struct Token {
  int code;
  std::string value;
  bool operator==(const Token&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print tokens readably when a
// comparison fails.
void PrintTo(const Token& t, std::ostream* os) {
  *os << "{" << t.code << ", \"" << t.value << "\"}";
}

// Scans until the end of the text or the first lexical error.
std::vector<Token> scan(CalcLexer& lexer, const std::string& text) {
  // The reset comes first because an earlier text may have ended inside an open comment or quote,
  // and its error would still be recorded.
  lexer.reset();
  lexer.set_input(text.data(), static_cast<int>(text.size()));
  std::vector<Token> tokens;
  for (int code; (code = lexer.yylex()) != 0;) {
    tokens.push_back({code, lexer_text_of(lexer.value())});
    // The invalid token is stored before the loop stops, so it is the last element, which
    // LexicalErrors relies on.
    if (code == TK_INVALID) break;
  }
  return tokens;
}

const std::string kNone = "<None>";

TEST(CalcLexerTest, TokensAndValues) {
  struct Case {
    std::string text;
    std::vector<Token> tokens;
  };
  const std::vector<Case> cases = {
      {"Sales - Cost", {{TK_IDENTIFIER, "Sales"}, {'-', kNone}, {TK_IDENTIFIER, "Cost"}}},
      {"ABC A_B", {{TK_UPCASE_IDENTIFIER, "ABC"}, {TK_UPCASE_IDENTIFIER, "A_B"}}},
      {"AB1 Abc _A", {{TK_IDENTIFIER, "AB1"}, {TK_IDENTIFIER, "Abc"}, {TK_IDENTIFIER, "_A"}}},
      {"IF If if not", {{TK_IF, kNone}, {TK_IF, kNone}, {TK_IF, kNone}, {'!', kNone}}},
      {"then else abort and or xor eqv div mod",
       {{TK_THEN, kNone},
        {TK_ELSE, kNone},
        {TK_ABORT, kNone},
        {TK_AND, kNone},
        {TK_OR, kNone},
        {TK_XOR, kNone},
        {TK_EQV, kNone},
        {TK_DIV, kNone},
        {TK_MOD, kNone}}},
      {"zzz", {{TK_IDENTIFIER, "zzz"}}},
      {"{Sales amount} {if}", {{TK_IDENTIFIER, "Sales amount"}, {TK_IF, kNone}}},
      {"{\tx}{\ny}", {{TK_IDENTIFIER, "x"}, {TK_IDENTIFIER, "y"}}},
      {"#PI #{my constant} #if",
       {{TK_NAMED_CONSTANT, "PI"}, {TK_NAMED_CONSTANT, "my constant"}, {TK_NAMED_CONSTANT, "if"}}},
      {"$total", {{TK_GLOBAL_IDENTIFIER, "$total"}}},
      {"f(x) = x + 1",
       {{TK_IDENTIFIER, "f"},
        {'(', kNone},
        {TK_IDENTIFIER, "x"},
        {TK_LAMBDADEF, kNone},
        {TK_IDENTIFIER, "x"},
        {'+', kNone},
        {TK_INTEGER, "1"}}},
      {"f(x) == 1",
       {{TK_IDENTIFIER, "f"},
        {'(', kNone},
        {TK_IDENTIFIER, "x"},
        {')', kNone},
        {TK_EQ, kNone},
        {TK_INTEGER, "1"}}},
      {"1. .5 12", {{TK_FLOAT, "1."}, {TK_FLOAT, ".5"}, {TK_INTEGER, "12"}}},
      {"1e5", {{TK_INTEGER, "1"}, {TK_IDENTIFIER, "e5"}}},
      {"1.5.3", {{TK_FLOAT, "1.5"}, {TK_FLOAT, ".3"}}},
      {"0." + std::string(400, '0') + "1", {{TK_FLOAT, "0." + std::string(400, '0') + "1"}}},
      {":: <> != <= == >= && || < >",
       {{TK_NSRESOLUTION, kNone},
        {TK_NE, kNone},
        {TK_NE, kNone},
        {TK_LE, kNone},
        {TK_EQ, kNone},
        {TK_GE, kNone},
        {TK_AND, kNone},
        {TK_OR, kNone},
        {'<', kNone},
        {'>', kNone}}},
      {"*% /% +% -% ^,@[]",
       {{TK_MULPERCENT, kNone},
        {TK_DIVPERCENT, kNone},
        {TK_ADDPERCENT, kNone},
        {TK_SUBPERCENT, kNone},
        {'^', kNone},
        {',', kNone},
        {'@', kNone},
        {'[', kNone},
        {']', kNone}}},
      {"/*/*x*/*/a", {{TK_IDENTIFIER, "a"}}},
      {"/* /* x */ */", {{'*', kNone}, {'/', kNone}}},
      {"/* a/* b */ c", {{TK_IDENTIFIER, "c"}}},
  };
  // One lexer serves the whole table, so the rows also show that nothing leaks from one scan into
  // the next.
  CalcLexer lexer;
  for (const auto& c : cases) {
    EXPECT_EQ(scan(lexer, c.text), c.tokens) << c.text;
    EXPECT_EQ(lexer.last_error().code(), 0) << c.text;
  }
}

// The token text is the piece matched when the error was found, not the whole construct: "{a.b}"
// reports the dot and the unclosed "{abc" its last letter. A ")=" with nothing after it is no
// definition, so the "=" is invalid.
TEST(CalcLexerTest, LexicalErrors) {
  struct Case {
    std::string text;
    int code;
    std::string message;
    std::string token_text;
  };
  // 400 nines lie far above the largest double, about 1.8e308. The tiny fraction with 400 zeros in
  // TokensAndValues is accepted, so the limit concerns size and not length.
  const std::string huge(400, '9');
  const std::vector<Case> cases = {
      {"{}", 6, "Empty quoted identifier", "}"},
      {"{ x}", 7, "A quoted identifier is beginning or ending with space", " x"},
      {"{x }", 7, "A quoted identifier is beginning or ending with space", "x "},
      {"{a.b}", 5, "Illegal character in a quoted identifier", "."},
      {"{abc", 5, "Illegal character in a quoted identifier", "c"},
      {"{ab\n", 4, "Unterminated quoted identifier", "ab\n"},
      {"{", 4, "Unterminated quoted identifier", ""},
      {"/* x", 3, "Unterminated comment", ""},
      {"#1", 2, "Invalid token", "#"},
      {"# a", 2, "Invalid token", "#"},
      {"$", 2, "Invalid token", "$"},
      {"$1", 2, "Invalid token", "$"},
      {"a%", 2, "Invalid token", "%"},
      {"=", 2, "Invalid token", "="},
      {":", 2, "Invalid token", ":"},
      {"&", 2, "Invalid token", "&"},
      {"|", 2, "Invalid token", "|"},
      {"}", 2, "Invalid token", "}"},
      {"\r", 2, "Invalid token", "\r"},
      {")\n=", 2, "Invalid token", "="},
      {")=", 2, "Invalid token", "="},
      {huge, 21, "the numeric constant value is too big", huge},
      {"/*/*/*/*/*/*/*/*/*", 8, "Comments or quoted identifiers are nested too deeply", "/*"},
      {"{{{{{{{{{", 8, "Comments or quoted identifiers are nested too deeply", "{"},
  };
  CalcLexer lexer;
  for (const auto& c : cases) {
    const auto tokens = scan(lexer, c.text);
    // Calling back() on an empty vector is undefined, so the test stops here if the scan gave
    // nothing.
    ASSERT_FALSE(tokens.empty()) << c.text;
    EXPECT_EQ(tokens.back().code, TK_INVALID) << c.text;
    const auto& e = lexer.last_error();
    EXPECT_EQ(e.code(), c.code) << c.text;
    EXPECT_EQ(lexer_text_of(e.message()), c.message) << c.text;
    EXPECT_EQ(lexer_text_of(e.token_text()), c.token_text) << c.text;
  }
}

// Eight levels are the limit; a ninth opener gives error 8 in the table above. The eight closers
// must bring the lexer back to plain text, or y would be swallowed.
TEST(CalcLexerTest, EightNestedCommentsAreFine) {
  CalcLexer lexer;
  EXPECT_EQ(scan(lexer, "/*/*/*/*/*/*/*/*x*/*/*/*/*/*/*/*/ y"),
            (std::vector<Token>{{TK_IDENTIFIER, "y"}}));
}

// Lines and columns count from 0, and the last column is the one just past the token.
TEST(CalcLexerTest, Positions) {
  CalcLexer lexer;
  lexer.reset();
  lexer.set_input("a\n\tb", -1);
  ASSERT_EQ(lexer.yylex(), TK_IDENTIFIER);
  ASSERT_EQ(lexer.yylex(), TK_IDENTIFIER);
  const auto& b = lexer.location();
  EXPECT_EQ(b.first_line, 1);
  // The newline puts the column back to 0 and the tab moves it to 9, so b covers 9 up to 10.
  EXPECT_EQ(b.first_column, 9);
  EXPECT_EQ(b.last_line, 1);
  EXPECT_EQ(b.last_column, 10);

  // Tabs go to 9 and 17; a lambda definition does not count the byte it gives back.
  lexer.reset();
  lexer.set_input("\t\t)=x", -1);
  ASSERT_EQ(lexer.yylex(), TK_LAMBDADEF);
  EXPECT_EQ(lexer.location().first_column, 17);
  // The parenthesis is at 17 and the equals sign at 18, so the token ends at 19, exactly where x
  // starts.
  EXPECT_EQ(lexer.location().last_column, 19);
  ASSERT_EQ(lexer.yylex(), TK_IDENTIFIER);
  EXPECT_EQ(lexer.location().first_column, 19);

  // An error at the end of the text sits at the last match before it (" y").
  lexer.reset();
  lexer.set_input("x /* y", -1);
  lexer.yylex();
  EXPECT_EQ(lexer.yylex(), TK_INVALID);
  EXPECT_EQ(lexer.last_error().location().first_column, 4);
  EXPECT_EQ(lexer.last_error().location().last_column, 6);
}

// The two scans leave the lexer inside an open quote and then an open comment. If the reset kept
// that mode, the later x would be read as comment text.
TEST(CalcLexerTest, ResetForgetsEverything) {
  CalcLexer lexer;
  scan(lexer, "{abc");
  scan(lexer, "/* open");
  lexer.reset();
  EXPECT_EQ(lexer.last_error().code(), 0);
  // After a reset without new input the lexer reports the end at once.
  EXPECT_EQ(lexer.yylex(), 0);
  EXPECT_EQ(scan(lexer, "x"), (std::vector<Token>{{TK_IDENTIFIER, "x"}}));
  EXPECT_EQ(lexer.location().first_column, 0);

  // An explicit length scans embedded bytes, a negative one stops at the NUL.
  lexer.reset();
  // With length 5 the NUL byte belongs to the text and gives an invalid token after "ab". With -1
  // the same bytes end there, and the second call returns 0.
  lexer.set_input("ab\0cd", 5);
  EXPECT_EQ(lexer.yylex(), TK_IDENTIFIER);
  EXPECT_EQ(lexer.yylex(), TK_INVALID);
  lexer.reset();
  lexer.set_input("ab\0cd", -1);
  EXPECT_EQ(lexer.yylex(), TK_IDENTIFIER);
  EXPECT_EQ(lexer.yylex(), 0);
}

// The engine's own faults raise an engine error instead of ending the process.
TEST(CalcLexerTest, EngineFaultsThrow) {
  CalcLexer lexer;
  // The qualified name skips the override in CalcLexer and calls the base scanner directly.
  EXPECT_THROW(lexer.CalcFlexLexer::yylex(), internal_error);
}

}  // namespace
}  // namespace KVOLAP
