#include "components/grid/filter/filter_values.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "components/foundation/zerva_exceptions.h"
#include "support/pvarn/utf8.h"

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

// One step of a mask: '*', '?', a set of characters or one character.
struct mask_step_t {
  char32_t c = 0;  // '*', '?' or the character; 0 for a set
  bool negated = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;

  bool takes(char32_t t) const {
    if (c != 0) return c == U'?' || c == t;
    bool in = false;
    for (const auto& [lo, hi] : ranges) in = in || (lo <= t && t <= hi);
    return in != negated;
  }
};

// The steps of a mask read character by character: "[...]" spanning two
// characters or more is a set ("!" first negates it), whose "x-y" between
// two members is the range from the one before the '-' to the one after;
// anything else is literal. False for a reversed range.
bool mask_steps(const std::u32string& m, std::vector<mask_step_t>& steps) {
  for (size_t i = 0; i < m.size();) {
    const char32_t c = m[i++];
    const size_t members = c == U'[' && i < m.size() && m[i] == U'!' ? i + 1 : i;
    const size_t close = c == U'[' ? m.find(U']', members) : std::u32string::npos;
    if (close == std::u32string::npos || close == members || close - i < 2) {
      steps.push_back({c, false, {}});
      continue;
    }
    mask_step_t set{0, members > i, {}};
    for (size_t k = members; k < close; ++k) {
      if (m[k] == U'-' && k > members && k + 1 < close) {
        if (m[k - 1] > m[k + 1]) return false;
        set.ranges.emplace_back(m[k - 1], m[k + 1]);
        ++k;
      } else {
        set.ranges.emplace_back(m[k], m[k]);
      }
    }
    steps.push_back(std::move(set));
    i = close + 1;
  }
  return true;
}

// Reference matcher: '*' any run of characters, '?' exactly one character
// (code point) wherever it stands, a set one character of its members (or,
// negated, of none); whole text, without case. False with refused set for a
// mask whose set has a reversed range.
bool reference_mask_match(const std::string& mask, const std::string& text, bool* refused = nullptr) {
  std::vector<mask_step_t> steps;
  const bool valid = mask_steps(code_points(AnsiLowerCase(mask.c_str()).c_str()), steps);
  if (refused) *refused = !valid;
  if (!valid) return false;
  const std::u32string t = code_points(AnsiLowerCase(text.c_str()).c_str());
  // can[j]: the mask read so far matches the first j characters of the text.
  std::vector<bool> can(t.size() + 1, false);
  can[0] = true;
  for (const mask_step_t& step : steps) {
    std::vector<bool> next(t.size() + 1, false);
    for (size_t j = 0; j <= t.size(); ++j) {
      if (step.c == U'*')
        next[j] = can[j] || (j > 0 && next[j - 1]);
      else
        next[j] = j > 0 && can[j - 1] && step.takes(t[j - 1]);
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

// Random masks of stars, question marks, sets and characters of one to
// three bytes against random texts of the same characters: the fast path,
// the general matcher and the filter list agree with the reference.
TEST(FilterValues, RandomMasksMatchLikeTheReferenceCharacterByCharacter) {
  const unsigned seed = 20261215;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  const std::vector<std::string> letters = {"a", "b", "^", "-", "\xC3\xA9", "\xC3\x89", "\xE2\x82\xAC"};
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  auto random_parts = [&](const std::vector<std::string>& alphabet, size_t longest) {
    std::vector<std::string> parts;
    for (size_t k = pick(longest + 1); k > 0; --k) parts.push_back(alphabet[pick(alphabet.size())]);
    return parts;
  };
  auto joined = [](const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& part : parts) s += part;
    return s;
  };
  auto random_text = [&](const std::vector<std::string>& alphabet, size_t longest) {
    return joined(random_parts(alphabet, longest));
  };
  std::vector<std::string> mask_letters = letters;
  for (const char* special : {"?", "?", "*"}) mask_letters.push_back(special);
  std::vector<std::string> set_letters = letters;
  set_letters.push_back("!");
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string> parts = random_parts(mask_letters, 6);
    // Half the masks hold a set somewhere.
    if (round % 2) parts.insert(parts.begin() + pick(parts.size() + 1), "[" + random_text(set_letters, 4) + "]");
    const std::string mask = joined(parts);
    if (filter_values_t::matches_all(mask.c_str())) continue;
    SCOPED_TRACE(mask);
    std::vector<std::string> texts;
    for (int k = 0; k < 12; ++k) texts.push_back(random_text(letters, 6));
    TWildcardMatch general;
    general.Pattern(mask.c_str());
    filter_values_t s;
    std::vector<std::string> expected;
    for (const std::string& t : texts) {
      bool refused = false;
      const bool match = reference_mask_match(mask, t, &refused);
      if (refused) {
        ASSERT_THROW(general.Match(t.c_str(), true), pvarn::regexp_error) << t;
      } else {
        ASSERT_EQ(general.Match(t.c_str(), true), match) << t;
      }
      s.insert(s.value_count(), t.c_str(), false, false);
      if (match) expected.push_back(t);
    }
    s.set_mask(mask.c_str());
    s.set_filter_on(true);
    ASSERT_EQ(shown(s), expected);
  }
}

// With '!' as the negation a '^' is a member wherever it stands, and the
// members of a set are characters.
TEST(FilterValues, SetMembersAreCharactersAndACaretIsOne) {
  const std::vector<const char*> values = {"^", "a", "b", "\xC3\xA9", "\xC3\xA8", "e", "\xE2\x82\xAC"};
  const MaskCase cases[] = {
      {"[^^a]", true, false, {"^", "a"}},
      {"[^^]", true, false, {"^"}},
      {"[\xC3\xA9\xC3\xA8]", true, false, {"\xC3\xA9", "\xC3\xA8"}},
      {"[!\xC3\xA9]", true, false, {"^", "a", "b", "\xC3\xA8", "e", "\xE2\x82\xAC"}},
      {"[\xC3\xA0-\xC3\xAF]", true, false, {"\xC3\xA9", "\xC3\xA8"}},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.mask);
    filter_values_t s;
    fill(s, values);
    s.set_mask(c.mask);
    s.set_filter_on(c.filter_on);
    EXPECT_EQ(shown(s), c.expected);
  }
}

}  // namespace
