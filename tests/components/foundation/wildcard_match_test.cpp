#include "components/foundation/wildcard_match.h"

#include <gtest/gtest.h>

#include <string>

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "support/pvarn/letter_case.h"
#include "tests/support/pvarn/case_examples.h"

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

TEST(WildcardMatchTest, IgnoringCaseFoldsTheTextAndTheCharactersOutsideSets) {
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

// Case is Unicode's: a mask of the letters typed and a star takes a word
// that begins with them, ignoring case, exactly when they fold alike.
TEST(WildcardMatchTest, IgnoringCaseTakesLettersThatFoldAlike) {
  for (const auto& e : case_examples::kExamples) {
    TWildcardMatch m;
    m.Pattern(std::string(e.typed) + "*");
    EXPECT_EQ(m.Match(e.word, true), e.alike) << e.typed << " ~ " << e.word;
  }
}

// A set keeps its members and ranges as typed, with case or without;
// without case a character matches when a character that folds as it does
// is a member.
// "[Z-a]" is Z [ \ ] ^ _ ` a; "[ϐ-ѐ]" holds no capital letter as typed, but
// holds Ё, whose small letter ё lies past it.
TEST(WildcardMatchTest, IgnoringCaseASetKeepsItsRangesAsTyped) {
  struct Case {
    const char* pattern;
    const char* text;
    bool with_case;
    bool without_case;
  } cases[] = {
      {"[Z-a]", "z", false, true},   {"[Z-a]", "Z", true, true},   {"[Z-a]", "A", false, true},
      {"[Z-a]", "_", true, true},    {"[Z-a]", "y", false, false}, {"[A-z]x", "^X", false, true},
      {"[A-z]x", "^x", true, true},  {"[!Z-a]", "z", true, false}, {"[!Z-a]", "A", true, false},
      {"[!Z-a]", "y", true, true},   {"[ϐ-ѐ]", "ё", false, true},  {"[ϐ-ѐ]", "Ё", true, true},
      {"[!ϐ-ѐ]", "ё", true, false},  {"[!Z-a]", "\xE9", true, true},
      {"[σx]", "ς", false, true},    {"[σx]", "Σ", false, true},   {"[A-Z]", "ſ", false, true},
      {"[!A-Z]", "ſ", true, false},  {"[Ά-Ώ]", "ύ", false, true},  {"[Μx]", "µ", false, true},
      {"[ẞx]", "ß", false, true},    {"[ıx]", "I", false, false},  {"[İx]", "i", false, false},
      {"[!İx]", "i", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
    for (bool first_without_case : {true, false}) {  // the two forms compiled in either order
      TWildcardMatch m;
      m.Pattern(c.pattern);
      m.Compile(first_without_case);
      EXPECT_EQ(m.Match(c.text, false), c.with_case);
      EXPECT_EQ(m.Match(c.text, true), c.without_case);
    }
  }
  TWildcardMatch reversed;
  reversed.Pattern("[a-Z]");
  EXPECT_THROW(reversed.Compile(true), EOLAPValueError);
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

// Text that is not UTF-8 is matched as written: a byte that begins no
// well-formed sequence is a character of its own, with or without case.
TEST(WildcardMatchTest, AByteThatBeginsNoSequenceIsOneCharacter) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  } cases[] = {
      {"5?C", "5\xB0" "C", true},      {"caf?", "CAF\xE9", true},      {"?", "\x80", true},
      {"a?", "A\x80", true},           {"?b", "\xA9" "B", true},       {"?", "\xC3\xA9\x80", false},
      {"??", "\xC3\xA9\x80", true},    {"?", "\xE2\x82", false},       {"??", "\xE2\x82", true},
      {"[!a]", "\xE9", true},          {"[!a]", "\xC3\x89", true},     {"*\xA9", "\xC3\xA9", false},
      {"[\xE9\xC9]?", "\xC9\xC3\x89", true}, {"[!\xC3\xA9]", "\xC3\x89", false},
  };
  for (const Case& c : cases) {
    TWildcardMatch m;
    m.Pattern(c.pattern);
    EXPECT_EQ(m.Match(c.text, true), c.matches) << c.pattern << " ~ " << c.text;
    EXPECT_EQ(m.MatchFolded(AnsiString(pvarn::folded_case(c.text))), c.matches)
        << c.pattern << " ~ " << c.text;
  }
}

// A pattern that cannot be compiled is a library error that names it as
// written; patterns of hundreds of characters compile.
TEST(WildcardMatchTest, APatternThatCannotBeCompiledIsALibraryErrorNamingIt) {
  TWildcardMatch m;
  m.Pattern("Q[Z-A]");
  for (bool ignore_case : {false, true}) {
    try {
      m.Match("q", ignore_case);
      ADD_FAILURE() << "compiled";
    } catch (const EOLAPValueError& e) {
      EXPECT_EQ(e.ErrorCode, ERR_MASK_RANGE);
      EXPECT_EQ(std::string(e.Message.c_str()),
                "The mask 'Q[Z-A]' cannot be used: a range of its set runs backwards or does not join two characters.");
    }
  }
  m.Pattern(std::string(20000, '?').c_str());
  try {
    m.Compile(true);
    ADD_FAILURE() << "compiled";
  } catch (const EOLAPValueError& e) {
    EXPECT_EQ(e.ErrorCode, ERR_MASK_TOO_LONG);
  }

  std::string negated;
  std::string text;
  const struct {
    const char* set;
    int count;
    const char* character;  // a character outside the set
  } runs[] = {
      {"[!a]", 25, "\xC3\xA0"},
      {"[!\xC3\xA9]", 22, "\xE9"},
      {"[!\xC3\xA0\xC3\xA2\xC3\xA4\xC3\xA9\xC3\xA8\xC3\xAA\xC3\xAB\xC3\xAF\xC3\xAE\xC3\xB4\xC3\xB6\xC3\xB9\xC3\xBB\xC3\xBC\xC3\xA7]", 21, "A"},
  };
  for (const auto& run : runs) {
    for (int i = 0; i < run.count; ++i) {
      negated += run.set;
      text += run.character;
    }
  }
  m.Pattern(negated.c_str());
  EXPECT_TRUE(m.Match(text.c_str(), false));
  EXPECT_FALSE(m.Match((text + "a").c_str(), true));
  EXPECT_FALSE(m.Match(("a" + text.substr(2)).c_str(), true));
}
