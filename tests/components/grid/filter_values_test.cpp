/*
 * Checks a list of text values that a wildcard mask narrows to a shown subset. Two numberings meet
 * throughout: value indexes cover the whole list, shown positions count just what the mask lets
 * through, and value_of and position_of convert between them. The last test sets a small
 * table-driven matcher against both the list's own filtering and TWildcardMatch, so the two
 * implementations are held to one independent answer.
 */
#include "components/grid/filter_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/foundation/zerva_exceptions.h"

namespace {

// Inserting at value_count() appends, so value indexes follow the order of texts and later checks
// can name values by number.
void fill(filter_values_t& s, const std::vector<const char*>& texts) {
  for (const char* t : texts) s.insert(s.value_count(), t, false, false);
}

std::vector<std::string> shown(filter_values_t& s) {
  std::vector<std::string> out;
  for (int p = 0; p < s.shown_count(); ++p) out.push_back(s.value(s.value_of(p)).text.c_str());
  return out;
}

struct MaskCase {
  const char* mask;
  bool filter_on;
  bool inverted;
  std::vector<std::string> expected;
};

TEST(FilterValues, MasksMatchWholeTextsIgnoringCaseAndTakeOtherCharactersLiterally) {
  const std::vector<const char*> values = {"ABc", "xabc", "abd", "Ab", "a.c", "a+c", "(b)", "[ab"};
  const std::vector<std::string> all(values.begin(), values.end());
  // With "ab?", xabc fails because the mask must cover the whole text, and Ab fails because ?
  // needs one more character; ABc and abd remain.
  const MaskCase cases[] = {
      {"", true, false, all},
      {"*", true, false, all},
      {"*", true, true, all},  // a mask matching everything never restricts
      {"ab?", false, false, all},
      {"ab?", true, false, {"ABc", "abd"}},
      {"A*", true, true, {"xabc", "(b)", "[ab"}},
      {"a.c", true, false, {"a.c"}},
      {"a+c", true, false, {"a+c"}},
      {"(b)", true, false, {"(b)"}},
      {"[!a]*", true, false, {"xabc", "(b)", "[ab"}},
      {"a[bd]?", true, false, {"ABc", "abd"}},
      {"[ab", true, false, {"[ab"}},  // an unfinished set is plain text
      {"[z-a]*", true, false, {}},    // a set the matcher refuses matches nothing
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.mask);
    filter_values_t s;
    fill(s, values);
    s.set_inverted(c.inverted);
    s.set_mask(c.mask);
    s.set_filter_on(c.filter_on);
    EXPECT_EQ(shown(s), c.expected);
  }
}

TEST(FilterValues, TheIndexFollowsInsertsMovesAndInversion) {
  filter_values_t s;
  fill(s, {"apple", "pear", "avocado"});
  int changes = 0;
  s.on_change = [&](int) { ++changes; };
  s.set_mask("a*");
  s.set_filter_on(true);
  // One notification for the mask and one for switching the filter on; the inserts came before the
  // handler was attached.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(shown(s), (std::vector<std::string>{"apple", "avocado"}));
  EXPECT_EQ(s.position_of(2), 1);
  EXPECT_EQ(s.position_of(1), -1);

  s.insert(0, "Apricot", false, false);
  EXPECT_EQ(shown(s), (std::vector<std::string>{"Apricot", "apple", "avocado"}));
  // The values are now Apricot, apple, pear, avocado. Moving index 3 to the front pushes pear to
  // index 3, which inversion later shows at position 0.
  s.move(3, 0);
  EXPECT_EQ(shown(s), (std::vector<std::string>{"avocado", "Apricot", "apple"}));
  s.set_inverted(true);
  EXPECT_EQ(shown(s), (std::vector<std::string>{"pear"}));
  EXPECT_EQ(s.position_of(3), 0);

  s.set_mask("A*");  // the same up to case: a change of text, same result
  s.clear();
  EXPECT_FALSE(s.is_filter_on());
  EXPECT_TRUE(s.is_inverted());  // the inversion survives, the filter-on bit does not
  EXPECT_EQ(s.shown_count(), 0);
}

TEST(FilterValues, FindPrefixSearchesWhatIsShownFromAStartAndChecksTheStart) {
  filter_values_t s;
  fill(s, {"beta", "Alpha", "gamma", "ALTO", "bravo"});
  EXPECT_EQ(s.find_prefix("a", 0), 1);
  EXPECT_EQ(s.find_prefix("A", 2), 3);
  // A start of -1 means the last shown position, here 4; a start of 0 would have found beta at 0.
  EXPECT_EQ(s.find_prefix("b", -1), 4);
  EXPECT_EQ(s.find_prefix("z", 0), -1);
  s.set_mask("?????");
  s.set_filter_on(true);  // beta is masked out
  EXPECT_EQ(shown(s), (std::vector<std::string>{"Alpha", "gamma", "bravo"}));
  // The result is a shown position, not a value index: bravo is value 4 but sits at position 2
  // once beta and ALTO are masked out.
  EXPECT_EQ(s.find_prefix("b", 0), 2);

  // With three values shown, 3 is just past the last position and -4 reaches back further than the
  // list is long.
  for (int start : {3, -4, 99}) {
    SCOPED_TRACE(start);
    try {
      s.find_prefix("a", start);
      FAIL() << "no error";
    } catch (const EOLAPOutOfRange& e) {
      EXPECT_EQ(std::string(e.Message.c_str()),
                "Value '" + std::to_string(start) + "' of parameter 'start' in method find_prefix is out of range.");
    }
  }
  filter_values_t empty;
  EXPECT_THROW(empty.find_prefix("a", 0), EOLAPOutOfRange);
}

}  // namespace

namespace {

// Reference matcher for masks without sets: '*' any run of bytes, '?'
// exactly one byte wherever it stands; whole text, without case.
bool reference_mask_match(const std::string& mask, const std::string& text) {
  const std::string m = AnsiLowerCase(mask.c_str()).c_str();
  const std::string t = AnsiLowerCase(text.c_str()).c_str();
  // can[j]: the mask read so far matches the first j bytes of the text.
  std::vector<bool> can(t.size() + 1, false);
  can[0] = true;
  for (char c : m) {
    std::vector<bool> next(t.size() + 1, false);
    for (size_t j = 0; j <= t.size(); ++j) {
      // A star either takes nothing, keeping can[j], or extends by one byte a match already found
      // at next[j - 1], which is why j must rise. For a*b on "ab" the matched lengths go from {0}
      // to {1} after a, {1, 2} after the star and {2} after b, so the whole text matches.
      if (c == '*')
        next[j] = can[j] || (j > 0 && next[j - 1]);
      else
        next[j] = j > 0 && can[j - 1] && (c == '?' || c == t[j - 1]);
    }
    can.swap(next);
  }
  return can[t.size()];
}

// The fast path for masks without sets and the general wildcard matcher
// both agree with the reference on every text.
TEST(FilterValues, MasksWithoutSetsMatchLikeTheReference) {
  const std::vector<const char*> texts = {"",  "a",    "aa",  "aba", "abcab",  "ABCabc", "cab", "b",
                                          "x", "xaay", "a*b", "a.b", "Straße", "a\nb",   "a?",  "ax"};
  const char* const masks[] = {"a",   "a*",   "*a",    "*a*",    "a*a",     "a*b*a", "**b**", "ab*ab", "*b",
                               "c*b", "a.b",  "a*b*",  "*ab*c",  "abc*",    "ß*",    "*E",    "?",     "??",
                               "*?",  "?*",   "a?a",   "*?b",    "a*?",     "*??*",  "?b*",   "*a?",   "a?*b",
                               "stra?e", "stra??e", "*c?b", "*?*a", "a?b", "*?x", "a**?", "*?*", "?*?"};
  for (const char* mask : masks) {
    SCOPED_TRACE(mask);
    TWildcardMatch general;
    general.Pattern(mask);
    std::vector<std::string> expected;
    for (const char* t : texts) {
      const bool match = reference_mask_match(mask, t);
      EXPECT_EQ(general.Match(t, true), match) << t;
      if (match) expected.push_back(t);
    }
    filter_values_t s;
    fill(s, texts);
    s.set_mask(mask);
    s.set_filter_on(true);
    EXPECT_EQ(shown(s), expected);
  }
}

}  // namespace
