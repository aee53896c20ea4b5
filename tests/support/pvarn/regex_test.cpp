#include "support/pvarn/regexp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "support/pvarn/wildcard.h"

namespace {

using pvarn::reg_match;

// Slots of a match as "(s,e)" pairs, or "no match".
std::string slots_of(const char* pattern, const char* subject, int count) {
  std::vector<reg_match> slots(static_cast<std::size_t>(count));
  PRegexp re(pattern);
  if (re.match(subject, slots.data(), count) == slots.data()) return "no match";
  std::string out;
  for (const auto& m : slots)
    out += "(" + std::to_string(m.start) + "," + std::to_string(m.end) + ")";
  return out;
}

TEST(Regexp, CompileErrorsCarryCodeTextAndPattern) {
  struct Case {
    const char* pattern;
    int code;
    const char* message;
  } cases[] = {
      {"(a*)*", 8, "*+ operand could be empty"},
      {"(a|)+", 8, "*+ operand could be empty"},
      {"a**", 8, "nested *?+"},
      {"*a", 8, "?+* follows nothing"},
      {"x|+", 8, "?+* follows nothing"},
      {"(((((((((((((((((((((((((((((((((a)))))))))))))))))))))))))))))))", 4, "too many ()"},
      {"(ab", 5, "unmatched ()"},
      {"ab)", 5, "unmatched ()"},
      {"[ab", 6, "unmatched []"},
      {"[z-a]", 7, "invalid [] range"},
      {"ab\\", 9, "trailing \\"},
      {"(?u)[z-a]", 7, "invalid [] range"},
      {"(?u)[a-\xE9]", 7, "invalid [] range"},  // an end that is no character
      {"(?u)[ab", 6, "unmatched []"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    try {
      PRegexp re(c.pattern);
      ADD_FAILURE() << "compiled";
    } catch (const pvarn::regexp_error& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.pattern(), c.pattern);
      EXPECT_LE(e.position(), e.pattern().size());
    }
  }
  // 31 groups are allowed, and any number that only group.
  std::string groups(31, '(');
  groups += "a" + std::string(31, ')');
  EXPECT_NO_THROW(PRegexp(groups.c_str()));
  std::string plain;
  for (int i = 0; i < 40; ++i) plain += "(?:a|b)";
  EXPECT_NO_THROW(PRegexp(plain.c_str()));
  EXPECT_THROW(PRegexp("(?:ab"), pvarn::regexp_error);
}

TEST(Regexp, CompileErrorWithoutCallbackIsReturned) {
  pvarn::rx_program r;
  EXPECT_EQ(pvarn::rx_compile(&r, "a(", nullptr), 5);
  EXPECT_EQ(r.program, nullptr);
  EXPECT_EQ(pvarn::rx_compile(&r, nullptr, nullptr), 1);
  try {
    PRegexp re(nullptr);
    ADD_FAILURE();
  } catch (const pvarn::regexp_error& e) {
    EXPECT_STREQ(e.what(), "NULL argument");
    EXPECT_EQ(e.position(), std::string::npos);
  }
}

TEST(Regexp, ErrorsCanBePrintedAndMisuseIsFatal) {
  pvarn::rx_program r;
  testing::internal::CaptureStderr();
  EXPECT_EQ(pvarn::rx_compile(&r, "a**", pvarn::rx_print_error), 8);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Regerror: nested *?+ (code 8)  Regexp: \"a**\"  At pos: 2\n");
  EXPECT_DEATH(pvarn::regexec(nullptr, "a", 0, nullptr), "regexec\\(\\): NULL parameter");
  pvarn::rx_program blank;
  EXPECT_DEATH(pvarn::regexec(&blank, "a", 0, nullptr), "regexec\\(\\): corrupted program");
}

TEST(Regexp, MatchesAndSlots) {
  struct Case {
    const char* pattern;
    const char* subject;
    int count;
    const char* slots;
  } cases[] = {
      {"a*", "bbb", 1, "(0,0)"},
      {"ab|a", "abc", 1, "(0,2)"},
      {"a|ab", "abc", 1, "(0,1)"},  // the first alternative that matches wins
      {"(a)*", "aaa", 2, "(0,3)(2,3)"},
      {"(a|(b))*", "ba", 3, "(0,2)(1,2)(0,1)"},
      {"[a-a]", "xa", 1, "(1,2)"},
      {"[]a]", "x]", 1, "(1,2)"},
      {"[]a]", "xa", 1, "(1,2)"},
      {"[^a-c]", "abcd", 1, "(3,4)"},
      {"[a-]", "x-", 1, "(1,2)"},
      {"^ab", "cab", 1, "no match"},
      {"ab$", "abab", 1, "(2,4)"},
      {"a.c", "abc", 1, "(0,3)"},
      {".", "", 1, "no match"},
      {"x?y+z", "yyz", 1, "(0,3)"},
      {"(ab)+c", "ababc", 2, "(0,5)(2,4)"},
      {"(ab)?c", "xc", 2, "(1,2)(-1,-1)"},
      // A group that only groups takes no slot.
      {"(?:a|bc)d(e)", "xbcde", 2, "(1,5)(4,5)"},
      {"x(?:ab|a)*c", "xaababc", 1, "(0,7)"},
      {"a\\.b", "a.b axb", 1, "(0,3)"},
      {"x*abc", "xxabd abc", 1, "(6,9)"},
      {"$", "abc", 1, "(3,3)"},
      {"^ *[a-zA-Z][a-zA-Z]+://", "  http://x", 1, "(0,9)"},
      {"^ *[a-zA-Z][a-zA-Z]+://", "c:/x", 1, "no match"},
      // In UTF-8 mode a character is a well-formed sequence or else one byte
      // alone: a stray continuation byte, a cut-short sequence, an overlong
      // form, an encoded surrogate, a code past U+10FFFF or a byte F5-FF.
      {"(?u).", "\xC3\xA9x", 1, "(0,2)"},
      {"(?u)^.$", "\xF0\x9F\x98\x80", 1, "(0,4)"},
      {"(?u)^.$", "\x80", 1, "(0,1)"},
      {"(?u)^.$", "\xE2\x82", 1, "no match"},
      {"(?u)^..$", "\xE2\x82", 1, "(0,2)"},
      {"(?u)^..$", "\xC3\xA9\x80", 1, "(0,3)"},
      {"(?u)^..$", "\xC0\xAF", 1, "(0,2)"},
      {"(?u)^...$", "\xED\xA0\x80", 1, "(0,3)"},
      {"(?u)^....$", "\xF4\x90\x80\x80", 1, "(0,4)"},
      {"(?u)^....$", "\xF5\x80\x80\x80", 1, "(0,4)"},
      // A match starts only where a character does.
      {"\xA9", "\xC3\xA9\xA9", 1, "(1,2)"},
      {"(?u)\xA9", "\xC3\xA9\xA9", 1, "(2,3)"},
      {"(?u)\xC3", "\xC3\xA9\xC3", 1, "(2,3)"},
      {"(?u)^.*\xA9$", "\xC3\xA9", 1, "no match"},
      {"(?u)^.*\xA9$", "x\xA9", 1, "(0,2)"},
      // Sets of characters; a negated set takes a lone byte that is no member.
      {"(?u)[\xC3\xA0-\xC3\xBF]+", "ab\xC3\xA9\xC3\xA8z", 1, "(2,6)"},
      {"(?u)[^a]", "a\xE9", 1, "(1,2)"},
      {"(?u)[^a\xE9]", "a\xE9\xC3\xA9", 1, "(2,4)"},
      {"(?u)[x\xE9]", "\xC3\xA9\xE9", 1, "(2,3)"},
      {"(?u)[]^-]+", "a]^-", 1, "(1,4)"},
      // A range may run over the set's own metacharacters, as the sets of
      // wildcards that ignore case do ("[Z-a]" becomes "[Z-az]").
      {"[Z-a]+", "Y[\\]^_`ab", 1, "(1,8)"},
      {"(?u)^[Z-az]+$", "Z[\\]^_`az", 1, "(0,9)"},
      {"(?u)[^Z-az]", "z^y", 1, "(2,3)"},
      // A repetition applies to the last character.
      {"(?u)^a\xC3\xA9*$", "a\xC3\xA9\xC3\xA9", 1, "(0,5)"},
      {"(?u)^a\xC3\xA9*$", "a\xC3\xA9\xA9", 1, "no match"},
      {"(?u)^\\\xC3\xA9+$", "\xC3\xA9\xC3\xA9", 1, "(0,4)"},
      {"(?u)(.)(.)", "\xE2\x82\xAC\x80", 3, "(0,4)(0,3)(3,4)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.subject);
    EXPECT_EQ(slots_of(c.pattern, c.subject, c.count), c.slots);
  }
}

TEST(Regexp, CalculationContextLine) {
  const char* pattern = "^ *(([{]([^{}]+)[}])|([A-Za-z_][A-Za-z0-9_]*)) *= *([^# \t]+) *$";
  EXPECT_EQ(slots_of(pattern, "{a b} = 5", 6), "(0,9)(0,5)(0,5)(1,4)(-1,-1)(8,9)");
  EXPECT_EQ(slots_of(pattern, "x1 = 7", 6), "(0,6)(0,2)(-1,-1)(-1,-1)(0,2)(5,6)");
  EXPECT_EQ(slots_of(pattern, "x1 = 7 # no", 6), "no match");
}

TEST(Regexp, MatchReturnsPastTheLastSlotSet) {
  PRegexp re("(a)(b)?");
  reg_match slots[40];
  EXPECT_EQ(re.match("xa", slots, 40), slots + 2);
  for (int i = 2; i < 40; ++i) EXPECT_EQ(slots[i].start, -1) << i;
  EXPECT_EQ(re.match("xyz", slots, 40), slots);
  EXPECT_EQ(re.match("xa", nullptr, 40), nullptr);
  EXPECT_EQ(re.match("xa", slots, 0), slots);
}

TEST(Regexp, CopiesShareOnePattern) {
  PRegexp a("b+");
  PRegexp b = a;
  EXPECT_EQ(a.pattern(), b.pattern());
  PRegexp empty;
  PRegexp empty_copy = empty;
  EXPECT_EQ(empty_copy.pattern(), nullptr);
  a = PRegexp("c");
  reg_match m[1];
  EXPECT_EQ(b.match("abb", m, 1), m + 1);
  EXPECT_EQ(m[0].start, 1);
}

// Patterns that take exponential time in a plain backtracking matcher.
TEST(Regexp, HostilePatternsRunInLinearTime) {
  const std::string as(5000, 'a');
  const char* patterns[] = {"(a|a)*b", "(a|aa)*c", "((a*)b|a)*c", "(a+a+)+b"};
  const auto start = std::chrono::steady_clock::now();
  for (const char* p : patterns) {
    PRegexp re(p);
    reg_match m[2];
    EXPECT_EQ(re.match(as.c_str(), m, 2), m) << p;
  }
  reg_match m[1];
  std::string mixed;  // characters of every width and lone bytes
  while (mixed.size() < 5000) mixed += "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xE2\x82\xE9";
  for (const std::string& text : {as, mixed}) {
    for (const char* wildcard : {"*a*a*a*a*a*a*a*a*a*a*b", "*?*?*?*?*?*?*?*?*?*?b", "*[!b]*[!b]*[!b]*[!b]*[!b]*b"})
      EXPECT_EQ(PRegexp::from_wildcard(wildcard, true).match(text.c_str(), m, 1), m) << wildcard;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(Regexp, DumpListsNodesAndHints) {
  pvarn::rx_program r;
  ASSERT_EQ(pvarn::rx_compile(&r, "a*bc", nullptr), 0);
  testing::internal::CaptureStdout();
  pvarn::regdump(&r);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " 1:BRANCH(18)\n"
            " 4:STAR(12)\n"
            " 7:EXACTLY(0)a\n"
            "12:EXACTLY(18)bc\n"
            "18:END(0)\n"
            "must have \"bc\"\n");
  pvarn::rx_free_program(&r);
  ASSERT_EQ(pvarn::rx_compile(&r, "(?u)^[^\xC3\xA9].", nullptr), 0);
  testing::internal::CaptureStdout();
  pvarn::regdump(&r);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " 1:BRANCH(17)\n"
            " 4:BOL(7)\n"
            " 7:UANYBUT(13)\xC3\xA9\n"
            "13:UANYBUT(17)\n"
            "17:END(0)\n"
            "anchored utf8 \n");
  pvarn::rx_free_program(&r);
}

// Wildcards read the text in the compiler's UTF-8 mode.
#define U "(?u)^"

TEST(Wildcard, ConvertsToAnchoredPatterns) {
  struct Case {
    const char* wildcard;
    bool bang;
    const char* pattern;
  } cases[] = {
      {"*.txt", false, U ".*\\.txt$"},  {"a?c", false, U "a.c$"},
      {"[!ab]", false, U "[!a-b]$"},    {"*?", false, U ".*.$"},
      {"[a]", false, U "\\[a\\]$"},     {"[]", true, U "\\[\\]$"},
      {"[a\\b]", false, U "[\\a-b]$"}, {"a|b(c)$+^", false, U "a\\|b\\(c\\)\\$\\+\\^$"},
      {"[ab", false, U "\\[ab$"},     {"[^ab]", true, U "[a-b^]$"},
      {"[^a-]", true, U "[a^-]$"},      {"[^^]", true, U "\\^$"},
      {"[^^a]", true, U "[a^]$"},       {"[-^]", true, U "[-^]$"},
      // ']' first, '^' never first and '-' last, where each is a member.
      {"[!a]", true, U "[^a]$"},        {"[!^]", true, U "[^^]$"},
      {"[!-]", true, U "[^-]$"},        {"[!--/]", true, U "[^.-/-]$"},
      {"[!Z-^]", true, U "[^]Z-\\^]$"},
      // Members are characters, joined into ranges where they touch; lone
      // bytes follow in rising order. One member alone is the literal text.
      {"[\xC3\xA9\xC3\xA8]", true, U "[\xC3\xA8-\xC3\xA9]$"},
      {"[\xCE\xB1-\xCF\x89]", true, U "[\xCE\xB1-\xCF\x89]$"},
      {"[\xC3\xA9]", true, U "\\[\xC3\xA9\\]$"},
      {"[!\xC3\xA9\xE9]", true, U "[^\xC3\xA9\xE9]$"},
      {"[\xE9\xB0x]", true, U "[x\xB0\xE9]$"},
      // A negated set takes about the bytes of its members.
      {"[!\xC3\xA0\xC3\xA2\xC3\xA4\xC3\xA9\xC3\xA8\xC3\xAA\xC3\xAB]", true,
       U "[^\xC3\xA0\xC3\xA2\xC3\xA4\xC3\xA8-\xC3\xAB]$"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pvarn::wildcard_to_pattern(c.wildcard, c.bang), c.pattern) << c.wildcard;
  EXPECT_EQ(pvarn::wildcard_to_pattern(nullptr, false), "^$");
  // Ignoring case, the characters outside sets are folded; a set keeps its
  // ranges as typed and takes the foldings of its members too (the micro
  // sign between a and É folds to mu).
  const struct {
    const char* wildcard;
    const char* pattern;
  } folded[] = {
      {"[Z-a]", U "[Z-az]$"},
      {"[A-z]", U "[A-z]$"},
      {"A[!BC]\xC3\x89", U "a[^B-Cb-c]\xC3\xA9$"},
      {"[a-\xC3\x89]", U "[a-\xC3\x89\xC3\xA0-\xC3\xA9\xCE\xBC]$"},
      {"[ςx]", U "[xς-σ]$"},
      {"\xC5\xB8[\xC5\xB8\xC4\x80]\xE9", U "\xC3\xBF[\xC3\xBF-\xC4\x81\xC5\xB8]\xE9$"},
  };
  for (const auto& c : folded)
    EXPECT_EQ(pvarn::wildcard_to_pattern(c.wildcard, true, true), c.pattern) << c.wildcard;
}

// A wildcard of a few hundred characters of any kind compiles, and one too
// long for the compiler is refused with its error.
TEST(Wildcard, LongWildcardsCompile) {
  struct Piece {
    const char* wildcard;
    const char* text;  // one text that the piece matches
  } pieces[] = {
      {"?", "x"},
      {"*?", "xy"},
      {"[!a]", "b"},
      {"[!\xC3\xA9]", "e"},
      {"[!\xC3\xA0\xC3\xA2\xC3\xA4\xC3\xA9\xC3\xA8\xC3\xAA\xC3\xAB\xC3\xAF\xC3\xAE\xC3\xB4\xC3\xB6\xC3\xB9\xC3\xBB\xC3\xBC\xC3\xA7]", "a"},
      {"[a-z\xC3\xA0-\xC3\xBF]", "\xC3\xA7"},
      {"[\xCE\xB1\xCE\xB2\xCE\xB3]", "\xCE\xB2"},
      {".", "."},
      {"\xE9", "\xE9"},
  };
  std::string mixed;
  std::string mixed_text;
  for (size_t round = 0; mixed.size() < 1200; ++round) {
    mixed += pieces[round % std::size(pieces)].wildcard;
    mixed_text += pieces[round % std::size(pieces)].text;
  }
  std::vector<std::pair<std::string, std::string>> wildcards{{mixed, mixed_text}};
  for (const Piece& piece : pieces) {
    std::string wildcard;
    std::string text;
    for (int k = 0; k < 400; ++k) {
      wildcard += piece.wildcard;
      text += piece.text;
    }
    wildcards.emplace_back(wildcard, text);
  }
  for (const auto& [wildcard, text] : wildcards) {
    SCOPED_TRACE(wildcard.substr(0, 40));
    const PRegexp re = PRegexp::from_wildcard(wildcard.c_str(), true);
    reg_match m[1];
    EXPECT_NE(re.match(text.c_str(), m, 1), m);
    if (wildcard.find('*') == std::string::npos) {
      EXPECT_EQ(re.match((text + "\x80").c_str(), m, 1), m);
    }
  }
  try {
    PRegexp::from_wildcard(std::string(20000, '?').c_str(), true);
    ADD_FAILURE() << "compiled";
  } catch (const pvarn::regexp_error& e) {
    EXPECT_EQ(e.code(), 2);
  }
}

TEST(Wildcard, TypedTextMatchesLiterally) {
  struct Case {
    const char* wildcard;
    const char* text;
    bool matches;
  } cases[] = {
      {"a|b", "a|b", true},      {"a|b", "a", false},      {"(x)", "(x)", true},
      {"*?", "", false},         {"[a]", "[a]", true},     {"[a]", "a", false},
      {"a*?", "a", false},       {"a*?", "ab", true},      {"*?x", "x", false},
      {"[!0-9]*", "x1", true},   {"[!0-9]*", "1x", false}, {"f*.c", "foo.c", true},
      {"f*.c", "foo.cc", false}, {"[!a]b", "cb", true},    {"[!a]b", "ab", false},
      {"[^ab]", "^", true},      {"[^ab]", "b", true},     {"[^ab]", "c", false},
      {"[^a-]", "-", true},      {"[^a-]", "b", false},    {"[!^a]", "^", false},
      // UTF-8: "?" and a negated set stand for one character of any length.
      {"caf?", "caf\xC3\xA9", true}, {"?", "\xE2\x82\xAC", true}, {"??", "\xC3\xA9", false},
      {"stra?e", "stra\xC3\x9F" "e", true}, {"*?", "\xC3\xA9", true}, {"?*?", "\xC3\xA9", false},
      {"[!a]", "\xC3\xA9", true}, {"[!a]b", "\xE2\x82\xAC" "b", true}, {"[!a-]", "-", false},
      // A second '^' is a member too.
      {"[^^]", "^", true},       {"[^^]", "a", false},     {"[^^a]", "^", true},
      {"[^^a]", "a", true},      {"[^^a]", "b", false},    {"[a-c-e]", "d", true},
      // Members beyond ASCII are characters.
      {"[\xC3\xA9\xC3\xA8]", "\xC3\xA9", true}, {"[\xC3\xA9\xC3\xA8]", "e", false},
      {"[\xC3\xA9\xC3\xA8]", "\xC3\xA9\xC3\xA8", false}, {"[!\xC3\xA9]", "\xC3\xA9", false},
      {"[!\xC3\xA9]", "\xC3\xA8", true}, {"[!\xC3\xA9]", "\xE2\x82\xAC", true},
      {"[\xCE\xB1-\xCF\x89]", "\xCE\xB2", true}, {"[!\xCE\xB1-\xCF\x89]", "\xCE\xB2", false},
      {"[!\xCE\xB1-\xCF\x89]", "z", true},
      // A byte that begins no well-formed sequence is a character alone.
      {"?", "\x80", true},         {"a?", "a\x80", true},       {"?b", "\xA9" "b", true},
      {"?", "\xC3\xA9\x80", false}, {"??", "\xC3\xA9\x80", true}, {"?", "\xE2\x82", false},
      {"??", "\xE2\x82", true},     {"5?C", "5\xB0" "C", true},   {"caf?", "caf\xE9", true},
      {"*\xA9", "\xC3\xA9", false}, {"\xC3*", "\xC3\xA9", false}, {"\xC3?", "\xC3\xA9", false},
      {"\xC3?", "\xC3" "x", true},
      {"[!a]", "\xE9", true},       {"[!\xE9]", "\xE9", false},   {"[\xE9\xB0]", "\xB0", true},
      {"[a-z]", "\xE9", false},     {"[!a-z]", "\xC0\xAF", false}, {"[!a-z]?", "\xC0\xAF", true},
  };
  for (const auto& c : cases) {
    const PRegexp re = PRegexp::from_wildcard(c.wildcard, true);
    reg_match m[1];
    EXPECT_EQ(re.match(c.text, m, 1) != m, c.matches) << c.wildcard << " ~ " << c.text;
  }
  // Ignoring case, for texts whose case is folded: a set keeps its ranges
  // as typed, and a character matches when a character that folds as it
  // does is a member. "[Z-a]" is Z [ \ ] ^ _ ` a; "[A-z]" holds [ \ ] ^ _ `
  // too.
  const Case folded[] = {
      {"[Z-a]", "z", true},      {"[Z-a]", "a", true},      {"[Z-a]", "_", true},
      {"[Z-a]", "`", true},      {"[Z-a]", "y", false},     {"[Z-a]", "b", false},
      {"[A-z]x", "^x", true},    {"[A-z]", "[", true},      {"[A-z]", "@", false},
      {"[!Z-a]", "z", false},    {"[!Z-a]", "^", false},    {"[!Z-a]", "y", true},
      {"[!Z-a]", "\xE9", true},  {"[a-c]", "b", true},      {"[!B]", "b", false},
      {"A?C", "abc", true},      {"[XY]Z", "yz", true},
      // Beyond ASCII by Unicode's folding, as the text is folded; a lone
      // byte is no letter.
      {"\xC3\x89*", "\xC3\xA9t\xC3\xA9", true},  {"[\xC3\x80-\xC3\x89]", "\xC3\xA8", true},
      {"[a-\xC3\x89]", "\xC3\xA9", true},          {"[a-\xC3\x89]", "\xC3\xAA", false},
      {"[\xC5\xB8x]", "\xC3\xBF", true},           {"[!\xC3\xBF]", "\xC3\xBF", false},
      {"[\xD0\x81-\xD0\x85]", "\xD1\x91", true}, {"[!\xD0\x81]", "\xD1\x91", false},
      {"[\xC9\xE9]", "\xC9", true},                 {"[\xC9x]", "\xE9", false},
      {"[ſx]", "s", true},  {"[Ά-Ώ]", "ύ", true},  {"[Μx]", "μ", true},  {"[ẞx]", "ß", true},
      {"[ıx]", "i", false}, {"[İx]", "i", false},  {"[!ſx]", "s", false},
  };
  for (const auto& c : folded) {
    const PRegexp re = PRegexp::from_wildcard(c.wildcard, true, true);
    reg_match m[1];
    EXPECT_EQ(re.match(c.text, m, 1) != m, c.matches) << c.wildcard << " ~ " << c.text;
  }
  EXPECT_THROW(PRegexp::from_wildcard("[a-Z]", true, true), pvarn::regexp_error);  // reversed as typed
}

}  // namespace
