#include "components/foundation/wildcard_match.h"

#include <gtest/gtest.h>

TEST(WildcardMatchTest, MatchesWholeTexts) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  } cases[] = {
      {"", "", true},           {"", "a", false},         {"*", "", true},
      {"*", "anything", true},  {"*?", "", false},        {"*?", "ab", true},
      {"*.txt", "a.txt", true}, {"*.txt", "atxt", false}, {"a?c", "abc", true},
      {"a?c", "ac", false},     {"[!ab]c", "dc", true},   {"[!ab]c", "bc", false},
      {"[ab]", "b", true},      {"[a]", "[a]", true},     {"[a]", "a", false},
      {"a|b", "a", false},      {"a|b", "a|b", true},     {"(x)+", "(x)+", true},
      {"(x)+", "xx", false},    {"a$^", "a$^", true},
  };
  for (const Case& c : cases) {
    TWildcardMatch m;
    m.Pattern(c.pattern);
    EXPECT_EQ(m.Match(c.text, false), c.matches) << c.pattern << " ~ " << c.text;
  }
}

TEST(WildcardMatchTest, IgnoringCaseLowersPatternAndText) {
  TWildcardMatch m;
  m.Pattern("abc*");
  EXPECT_TRUE(m.Match("ABCd", true));
  EXPECT_FALSE(m.Match("ABCd", false));
  EXPECT_TRUE(m.Match("abcd", false));

  m.Pattern("Äb*");
  EXPECT_TRUE(m.Match("äBX", true));
  EXPECT_FALSE(m.Match("äbX", false));
  EXPECT_TRUE(m.Match("ÄbX", false));
}

TEST(WildcardMatchTest, ANewPatternReplacesTheCompiledOne) {
  TWildcardMatch m;
  m.Pattern("a*");
  EXPECT_TRUE(m.Match("ab", false));
  EXPECT_TRUE(m.Match("AB", true));
  m.Pattern("b*");
  EXPECT_FALSE(m.Match("ab", false));
  EXPECT_FALSE(m.Match("AB", true));
  EXPECT_TRUE(m.Match("BA", true));
  EXPECT_EQ(m.Pattern(), "b*");
}
