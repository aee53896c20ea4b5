/*
 * Feeds short macro texts to one parser object and checks the tree, the error code and message, or
 * the error column that results. The fixture resets the lexer, hands it the text, runs the parser
 * and flattens the outcome into one string, so accepted and rejected texts share a table. On
 * success the type and the arguments are attributes of the root node; on failure the parser itself
 * holds the details.
 */
#include "engine/formula/macro_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace KVOLAP {
namespace {

// Gives absent objects a visible text, so a missing attribute fails as a readable mismatch and not
// as a null dereference.
std::string macro_text_of(DOH* object) {
  if (!object) return "<null>";
  return object == doh_none() ? "<None>" : static_cast<const char*>(doh_data(object));
}

class MacroParserTest : public ::testing::Test {
 protected:
  // "type name(arguments)" of a parsed macro, or "error N: message".
  std::string parse(const std::string& text) {
    // The parser is reused for every case, so whatever a rejected text left in the lexer must be
    // cleared before the next input.
    parser_.lexer().reset();
    parser_.lexer().set_input(text.c_str(), -1);
    auto ast = parser_.parse();
    // A null tree is the only sign of failure; code and message are read from the parser before
    // the next parse.
    if (!ast) return "error " + std::to_string(parser_.code()) + ": " + macro_text_of(parser_.message());
    DOH* root = ast->root();
    std::string out = macro_text_of(doh_getattr(root, "type")) + " " + macro_text_of(ast->name()) + "(";
    DOH* subnodes = doh_getattr(root, "subnodes");
    for (int i = 0; i < doh_len(subnodes); ++i)
      out += (i ? ", " : "") + macro_text_of(doh_list_get(subnodes, i));
    return out + ")";
  }

  MacroParser parser_;
};

TEST_F(MacroParserTest, AcceptsAndRejects) {
  // The argument $self makes an aggregator, COUNT has its own type, and calls on plain fields are
  // modifiers. Code 41 marks arguments refused after the grammar accepted them, 16 a syntax error
  // and 5 a bad character.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SUM($self, Amount)", "aggregator SUM($self, Amount)"},
      {"SUM($self)", "aggregator SUM($self)"},
      {"COUNT($leaf)", "count COUNT($leaf)"},
      {"AVG(Sales, Region)", "modifier AVG(Sales, Region)"},
      {"AVG(Sales, $child)", "modifier AVG(Sales, $child)"},
      {"MAX(SALES)", "modifier MAX(SALES)"},
      {"SUM($leaf, Amount)", "error 41: Only '$self' is allowed as an aggregator argument"},
      {"COUNT($self, Amount)", "error 41: COUNT accepts only one argument"},
      {"COUNT(Sales)", "error 41: Invalid argument to COUNT"},
      {"", "error 16: syntax error, unexpected $end, expecting TK_UPCASE_IDENTIFIER"},
      {"Sum($self)",
       "error 16: syntax error, unexpected TK_IDENTIFIER, expecting TK_UPCASE_IDENTIFIER"},
      {"SUM(1)",
       "error 16: syntax error, unexpected $undefined, expecting TK_IDENTIFIER or "
       "TK_UPCASE_IDENTIFIER or "
       "TK_GLOBAL_IDENTIFIER"},
      {"SUM($self, $x)",
       "error 16: syntax error, unexpected TK_GLOBAL_IDENTIFIER, expecting TK_IDENTIFIER "
       "or TK_UPCASE_IDENTIFIER"},
      {"SUM($self) + 1", "error 16: syntax error, unexpected $undefined, expecting $end"},
      {"SUM($self", "error 16: syntax error, unexpected $end, expecting ')'"},
      {"SUM({a.b})", "error 5: Illegal character in a quoted identifier"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse(text), expected) << text;
}

TEST_F(MacroParserTest, ErrorLocations) {
  parse("SUM($leaf, Amount)");
  // Columns count from zero: the four characters of "SUM(" put $leaf at 4.
  EXPECT_EQ(parser_.location().first_column, 4);
  parse("  COUNT(Sales)");
  // Leading spaces count, and the error points at the macro name in column 2, not at Sales.
  EXPECT_EQ(parser_.location().first_column, 2);
}

TEST_F(MacroParserTest, GlobalCarriesItsMark) {
  parser_.lexer().reset();
  parser_.lexer().set_input("COUNT($leaf)", -1);
  auto ast = parser_.parse();
  ASSERT_TRUE(ast);
  DOH* global = doh_list_get(doh_getattr(ast->root(), "subnodes"), 0);
  EXPECT_NE(doh_getmeta(global, "global"), nullptr);
}

}  // namespace
}  // namespace KVOLAP
