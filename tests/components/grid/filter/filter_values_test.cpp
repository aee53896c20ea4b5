#include "components/grid/filter/filter_values.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "components/foundation/zerva_exceptions.h"
#include "platform/rtl/utf8.h"

namespace {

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
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(shown(s), (std::vector<std::string>{"apple", "avocado"}));
  EXPECT_EQ(s.position_of(2), 1);
  EXPECT_EQ(s.position_of(1), -1);

  s.insert(0, "Apricot", false, false);
  EXPECT_EQ(shown(s), (std::vector<std::string>{"Apricot", "apple", "avocado"}));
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
  EXPECT_EQ(s.find_prefix("b", -1), 4);
  EXPECT_EQ(s.find_prefix("z", 0), -1);
  s.set_mask("?????");
  s.set_filter_on(true);  // beta is masked out
  EXPECT_EQ(shown(s), (std::vector<std::string>{"Alpha", "gamma", "bravo"}));
  EXPECT_EQ(s.find_prefix("b", 0), 2);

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

// Characters of a UTF-8 text, one code point each.
std::u32string code_points(const std::string& text) {
  std::u32string out;
  char32_t c = 0;
  for (size_t i = 0; i < text.size();) {
    const bool ok = utf8::next(text, i, c);
    EXPECT_TRUE(ok) << text;
    if (!ok) break;
    out += c;
  }
  return out;
}

// Reference matcher for masks without sets: '*' any run of characters, '?'
// exactly one character (code point) wherever it stands; whole text, without
// case.
bool reference_mask_match(const std::string& mask, const std::string& text) {
  const std::u32string m = code_points(AnsiLowerCase(mask.c_str()).c_str());
  const std::u32string t = code_points(AnsiLowerCase(text.c_str()).c_str());
  // can[j]: the mask read so far matches the first j characters of the text.
  std::vector<bool> can(t.size() + 1, false);
  can[0] = true;
  for (char32_t c : m) {
    std::vector<bool> next(t.size() + 1, false);
    for (size_t j = 0; j <= t.size(); ++j) {
      if (c == U'*')
        next[j] = can[j] || (j > 0 && next[j - 1]);
      else
        next[j] = j > 0 && can[j - 1] && (c == U'?' || c == t[j - 1]);
    }
    can.swap(next);
  }
  return can[t.size()];
}

// The fast path for masks without sets and the general wildcard matcher
// both agree with the reference on every text.
TEST(FilterValues, MasksWithoutSetsMatchLikeTheReference) {
  const std::vector<const char*> texts = {"",  "a",    "aa",  "aba", "abcab",  "ABCabc", "cab", "b",
                                          "x", "xaay", "a*b", "a.b", "Straße", "a\nb",   "a?",  "ax",
                                          "caf\xC3\xA9", "\xC3\xA9", "\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"};
  const char* const masks[] = {"a",   "a*",   "*a",    "*a*",    "a*a",     "a*b*a", "**b**", "ab*ab", "*b",
                               "c*b", "a.b",  "a*b*",  "*ab*c",  "abc*",    "ß*",    "*E",    "?",     "??",
                               "*?",  "?*",   "a?a",   "*?b",    "a*?",     "*??*",  "?b*",   "*a?",   "a?*b",
                               "stra?e", "stra??e", "*c?b", "*?*a", "a?b", "*?x", "a**?", "*?*", "?*?",
                               "caf?", "?", "??", "*?\xC3\xA9", "\xE2\x82\xAC?*"};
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

namespace {

// Random masks of stars, question marks and characters of one to three
// bytes against random texts of the same characters: the fast path and the
// general matcher both agree with the reference.
TEST(FilterValues, RandomMasksMatchLikeTheReferenceCharacterByCharacter) {
  const unsigned seed = 20261215;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  const std::vector<std::string> letters = {"a", "b", "\xC3\xA9", "\xC3\x89", "\xE2\x82\xAC"};
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  auto random_text = [&](const std::vector<std::string>& alphabet, size_t longest) {
    std::string s;
    for (size_t k = pick(longest + 1); k > 0; --k) s += alphabet[pick(alphabet.size())];
    return s;
  };
  std::vector<std::string> mask_letters = letters;
  for (const char* special : {"?", "?", "*"}) mask_letters.push_back(special);
  for (int round = 0; round < 1500; ++round) {
    const std::string mask = random_text(mask_letters, 6);
    if (filter_values_t::matches_all(mask.c_str())) continue;
    SCOPED_TRACE(mask);
    std::vector<std::string> texts;
    for (int k = 0; k < 12; ++k) texts.push_back(random_text(letters, 6));
    TWildcardMatch general;
    general.Pattern(mask.c_str());
    filter_values_t s;
    std::vector<std::string> expected;
    for (const std::string& t : texts) {
      const bool match = reference_mask_match(mask, t);
      ASSERT_EQ(general.Match(t.c_str(), true), match) << t;
      s.insert(s.value_count(), t.c_str(), false, false);
      if (match) expected.push_back(t);
    }
    s.set_mask(mask.c_str());
    s.set_filter_on(true);
    ASSERT_EQ(shown(s), expected);
  }
}

}  // namespace
