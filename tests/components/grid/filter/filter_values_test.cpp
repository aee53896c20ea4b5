#include "components/grid/filter/filter_values.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "support/pvarn/letter_case.h"
#include "support/pvarn/utf8.h"
#include "tests/support/pvarn/case_examples.h"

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

// Each case's mask, filter switch and inversion over a fresh list of values.
void expect_shown(const std::vector<const char*>& values, std::initializer_list<MaskCase> cases) {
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

TEST(FilterValues, MasksMatchWholeTextsIgnoringCaseAndTakeOtherCharactersLiterally) {
  const std::vector<const char*> values = {"ABc", "xabc", "abd", "Ab", "a.c", "a+c", "(b)", "[ab"};
  const std::vector<std::string> all(values.begin(), values.end());
  expect_shown(values, {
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
  });
}

// Case is Unicode's: a mask of the letters typed and a star shows a value
// that begins with them, ignoring case, exactly when they fold alike, as a
// mask with a set does and as typing the letters finds it.
TEST(FilterValues, MasksAndTypingTakeLettersThatFoldAlike) {
  for (const auto& e : case_examples::kExamples) {
    SCOPED_TRACE(std::string(e.typed) + " ~ " + e.word);
    std::vector<std::string> expected;
    if (e.alike) expected.push_back(e.word);
    // The last letter typed also as a set of two: the general matcher.
    const std::string typed = e.typed;
    const std::string head = case_examples::leading(typed, case_examples::length(typed) - 1);
    const std::string last = typed.substr(head.size());
    const std::string masks[] = {typed + "*", "*" + typed + "*", head + "[" + last + last + "]*"};
    for (const std::string& mask : masks) {
      filter_values_t s;
      fill(s, {"x", e.word});
      s.set_mask(mask.c_str());
      s.set_filter_on(true);
      EXPECT_EQ(shown(s), expected) << mask;
    }
    filter_values_t s;
    fill(s, {"x", e.word});
    EXPECT_EQ(s.find_prefix(e.typed, 0), e.alike ? 1 : -1);
  }
}

// Without case a set keeps its ranges as typed: "[Z-a]" is Z [ \ ] ^ _ ` a,
// and a value's character matches when a character that folds as it does
// is a member.
TEST(FilterValues, SetsKeepTheirRangesAsTypedWhileCaseIsIgnored) {
  const std::vector<const char*> values = {"^X", "Zed", "zed", "_a", "`", "Ab", "y", "\xC3\xA9t\xC3\xA9"};
  expect_shown(values, {
      {"[A-z]x", true, false, {"^X"}},
      {"[Z-a]*", true, false, {"^X", "Zed", "zed", "_a", "`", "Ab"}},
      {"[!Z-a]*", true, false, {"y", "\xC3\xA9t\xC3\xA9"}},
      {"[Z-a]", true, false, {"`"}},
      {"[\xC3\x80-\xC3\x89]T?", true, false, {"\xC3\xA9t\xC3\xA9"}},
  });
  filter_values_t s;
  fill(s, values);
  EXPECT_EQ(s.find_prefix("[Z-a]e", 0), 1);
  EXPECT_EQ(s.find_prefix("[Z-a]e", 2), 2);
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

// A mask that cannot be compiled is refused with an error naming it, and the
// list goes on showing what the mask before it showed. Masks of hundreds of
// characters compile, many negated sets among them.
TEST(FilterValues, AMaskThatCannotBeCompiledIsRefusedAndLongMasksCompile) {
  filter_values_t s;
  fill(s, {"apple", "pear", "avocado"});
  s.set_mask("a*");
  s.set_filter_on(true);
  const struct {
    std::string mask;
    int id;
    std::string message;
  } refused[] = {
      {"[Z-A]*", ERR_MASK_RANGE,
       "The mask '[Z-A]*' cannot be used: a range of its set runs backwards or does not join two characters."},
      {"[a-\xE9]", ERR_MASK_RANGE, ""},
      {"[a-Z]*", ERR_MASK_RANGE, ""},  // reversed as typed, though the list ignores case
      {std::string(20000, '?'), ERR_MASK_TOO_LONG, "The mask '" + std::string(20000, '?') + "' cannot be used: it is too long."},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.mask.substr(0, 20));
    try {
      s.set_mask(r.mask.c_str());
      ADD_FAILURE() << "accepted";
    } catch (const EOLAPValueError& e) {
      EXPECT_EQ(e.ErrorCode, r.id);
      if (!r.message.empty()) {
        EXPECT_EQ(std::string(e.Message.c_str()), r.message);
      }
    }
    EXPECT_EQ(s.mask(), "a*");
    EXPECT_EQ(shown(s), (std::vector<std::string>{"apple", "avocado"}));
  }

  auto repeated = [](const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
  };
  const std::string accents = "\xC3\xA0\xC3\xA2\xC3\xA4\xC3\xA9\xC3\xA8\xC3\xAA\xC3\xAB\xC3\xAF\xC3\xAE\xC3\xB4\xC3\xB6\xC3\xB9\xC3\xBB\xC3\xBC\xC3\xA7";
  const struct {
    std::string mask;
    std::vector<std::string> values;  // the first only matches
  } long_masks[] = {
      {repeated("[!a]", 25), {repeated("b", 25), "a" + repeated("b", 24), repeated("b", 24)}},
      {repeated("[!\xC3\xA9]", 22), {repeated("e", 22), repeated("e", 21) + "\xC3\x89"}},
      {repeated("[!" + accents + "]", 21), {repeated("z", 21), "\xC3\x80" + repeated("z", 20)}},
      {repeated("[" + accents + "]?[!a-z]*", 20), {repeated("\xC3\xA7\xE9\xB0", 20), repeated("\xC3\xA7\xE9z", 20)}},
  };
  for (const auto& m : long_masks) {
    SCOPED_TRACE(m.mask);
    filter_values_t list;
    for (const std::string& v : m.values) list.insert(list.value_count(), v.c_str(), false, false);
    list.set_mask(m.mask.c_str());
    list.set_filter_on(true);
    EXPECT_EQ(shown(list), (std::vector<std::string>{m.values.front()}));
  }
}

}  // namespace

namespace {

// The characters of a text: each well-formed UTF-8 sequence (by the table
// of well-formed byte sequences) is its code point; any other byte stands
// alone, as kLoneByte + the byte, a character that no code point equals.
constexpr char32_t kLoneByte = 0x110000;

std::u32string characters(const std::string& text) {
  struct form_t {
    unsigned char lead_lo, lead_hi, second_lo, second_hi;
    size_t length;
  };
  static const form_t forms[] = {
      {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
      {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
      {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
  };
  auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = byte(i);
    size_t length = 0;
    for (const form_t& f : forms) {
      if (b < f.lead_lo || b > f.lead_hi || byte(i + 1) < f.second_lo || byte(i + 1) > f.second_hi) continue;
      length = f.length;
      for (size_t k = 2; k < f.length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) length = 0;
    }
    if (b < 0x80) {
      out += b;
      ++i;
    } else if (length == 0) {
      out += kLoneByte + b;
      ++i;
    } else {
      char32_t c = b & (0xFF >> (length + 1));
      for (size_t k = 1; k < length; ++k) c = (c << 6) | (byte(i + k) & 0x3F);
      out += c;
      i += length;
    }
  }
  return out;
}

// A character's folding (a lone byte has none).
char32_t folded(char32_t c) { return c >= kLoneByte ? c : pvarn::folded_case_of(c); }

// Every character whose folding is f's: f itself and those that fold to it.
std::vector<char32_t> folding_alike(char32_t f) {
  static const std::multimap<char32_t, char32_t> folding_to = [] {
    std::multimap<char32_t, char32_t> out;
    for (const pvarn::case_folding_t& entry : pvarn::code_points_that_fold())
      out.emplace(entry.folded, entry.code);
    return out;
  }();
  std::vector<char32_t> alike = {f};
  for (auto [it, end] = folding_to.equal_range(f); it != end; ++it) alike.push_back(it->second);
  return alike;
}

// One step of a mask: '*', '?', a set of characters or one character.
struct mask_step_t {
  char32_t c = 0;  // '*', '?' or the character; 0 for a set
  bool negated = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;

  bool has(char32_t t) const {
    bool in = false;
    for (const auto& [lo, hi] : ranges) in = in || (lo <= t && t <= hi);
    return in;
  }
  // With case a set takes t when t is a member; without case, when a
  // character that folds as t does is a member (t is folded then).
  bool takes(char32_t t, bool ignore_case) const {
    if (c != 0) return c == U'?' || c == t;
    bool in = has(t);
    if (ignore_case && t < kLoneByte)
      for (const char32_t alike : folding_alike(t)) in = in || has(alike);
    return in != negated;
  }
};

// The steps of a mask read character by character: "[...]" spanning two
// characters or more is a set ("!" first negates it), whose "x-y" between
// two members is the range from the one before the '-' to the one after;
// anything else is literal. False for a range that is reversed or has a
// lone byte for an end.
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
        if (m[k - 1] > m[k + 1] || m[k + 1] >= kLoneByte) return false;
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
// wherever it stands, a set one character of its members (or, negated, of
// none); whole text, with case or without. False with refused set for a
// mask whose set has a bad range as typed.
bool reference_mask_match(const std::string& mask, const std::string& text, bool ignore_case,
                          bool* refused = nullptr) {
  std::vector<mask_step_t> steps;
  const bool valid = mask_steps(characters(mask), steps);
  if (refused) *refused = !valid;
  if (!valid) return false;
  // Without case the text and the characters outside sets are folded; the
  // sets stay as typed.
  std::u32string t = characters(text);
  if (ignore_case) {
    for (char32_t& c : t) c = folded(c);
    for (mask_step_t& step : steps)
      if (step.c != 0) step.c = folded(step.c);
  }
  // can[j]: the mask read so far matches the first j characters of the text.
  std::vector<bool> can(t.size() + 1, false);
  can[0] = true;
  for (const mask_step_t& step : steps) {
    std::vector<bool> next(t.size() + 1, false);
    for (size_t j = 0; j <= t.size(); ++j) {
      if (step.c == U'*')
        next[j] = can[j] || (j > 0 && next[j - 1]);
      else
        next[j] = j > 0 && can[j - 1] && step.takes(t[j - 1], ignore_case);
    }
    can.swap(next);
  }
  return can[t.size()];
}

// The fast path for masks without sets and the general wildcard matcher
// both agree with the reference on every text, also on text that is not
// UTF-8: Latin-1 letters, stray continuation bytes, cut-short sequences.
TEST(FilterValues, MasksWithoutSetsMatchLikeTheReference) {
  const std::vector<const char*> texts = {"",  "a",    "aa",  "aba", "abcab",  "ABCabc", "cab", "b",
                                          "x", "xaay", "a*b", "a.b", "Straße", "a\nb",   "a?",  "ax",
                                          "caf\xC3\xA9", "\xC3\xA9", "\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC",
                                          "\x80", "a\x80", "\xA9" "b", "caf\xE9", "5\xB0" "C", "\xC3\xA9\x80",
                                          "\xE2\x82", "\xE2\x82" "b", "\xC3\xA9\xA9", "a\xC3", "CAF\xC3\x89",
                                          "\xC3\x89t\xC3\xA9", "\xC3\xBF", "\xC5\xB8", "\xC9"};
  const char* const masks[] = {"a",   "a*",   "*a",    "*a*",    "a*a",     "a*b*a", "**b**", "ab*ab", "*b",
                               "c*b", "a.b",  "a*b*",  "*ab*c",  "abc*",    "ß*",    "*E",    "?",     "??",
                               "*?",  "?*",   "a?a",   "*?b",    "a*?",     "*??*",  "?b*",   "*a?",   "a?*b",
                               "stra?e", "stra??e", "*c?b", "*?*a", "a?b", "*?x", "a**?", "*?*", "?*?",
                               "caf?", "?", "??", "*?\xC3\xA9", "\xE2\x82\xAC?*", "5?c", "?b", "*??", "a?",
                               "*\xA9", "?\xA9", "*\xE2\x82*", "a\xC3", "a\xC3*", "A*", "Caf?", "STRA?E",
                               "\xC3\x89*", "*\xC3\x89", "\xC5\xB8", "\xC9"};
  for (const char* mask : masks) {
    SCOPED_TRACE(mask);
    TWildcardMatch general;
    general.Pattern(mask);
    std::vector<std::string> expected;
    for (const char* t : texts) {
      const bool match = reference_mask_match(mask, t, true);
      EXPECT_EQ(general.Match(t, true), match) << t;
      EXPECT_EQ(general.Match(t, false), reference_mask_match(mask, t, false)) << t << " with case";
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

// Random masks of stars, question marks, sets and characters of one to four
// bytes, half of them with bytes that begin no well-formed sequence, against
// random texts of the same: the fast path, the general matcher (with case
// and without) and the filter list agree with the reference, and refuse the
// same masks. Capitals and small letters, the punctuation between 'Z' and
// 'a', and set ranges across them ("[Z-a]", "[A-z]", "[!Z-a]", "[a-É]")
// show that a set keeps its ranges as typed when case is ignored; letters
// that fold alike though their cases differ (ſ, s and S; ς, σ and Σ; µ
// and Μ; ẞ and ß; the Kelvin sign and k) or that fold apart (İ, ı and i)
// show that sets and texts fold alike.
// ZERVA_RANDOM_SEED=<n> runs another seed.
TEST(FilterValues, RandomMasksMatchLikeTheReferenceCharacterByCharacter) {
  const char* seed_text = std::getenv("ZERVA_RANDOM_SEED");
  const unsigned seed = seed_text && *seed_text ? static_cast<unsigned>(std::strtoul(seed_text, nullptr, 10)) : 20261215;
  std::printf("seed %u\n", seed);
  SCOPED_TRACE("ZERVA_RANDOM_SEED=" + std::to_string(seed));
  std::mt19937 rng(seed);
  const std::vector<std::string> letters = {"a", "b", "^", "-", "\xC3\xA9", "\xC3\x89", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                            "A", "Z", "z", "_", "`", "\xC3\xBF", "\xC5\xB8",
                                            "s", "S", "ſ", "ς", "σ", "Σ", "µ", "Μ", "ẞ", "ß",
                                            "İ", "ı", "i", "\u212A", "k"};
  // Bytes that begin no well-formed sequence where they stand (next to
  // others some make one): stray continuation bytes, cut-short sequences,
  // overlong forms, an encoded surrogate, a code past U+10FFFF, bytes F5-FF
  // and Latin-1 letters.
  const std::vector<std::string> malformed = {"\x80",         "\xBF",         "\xC3", "\xE2\x82",         "\xF0\x9F\x98",
                                              "\xC0\xAF",     "\xE0\x80\xAF", "\xED\xA0\x80",     "\xF4\x90\x80\x80",
                                              "\xF5",         "\xFF",         "\xE9", "\xC9",             "\xB0"};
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
  auto with = [](std::vector<std::string> alphabet, const std::vector<std::string>& more) {
    alphabet.insert(alphabet.end(), more.begin(), more.end());
    return alphabet;
  };
  const std::vector<std::string> text_letters = with(with(letters, malformed), {"["});
  const std::vector<std::string> mask_letters = with(letters, {"?", "?", "*"});
  const std::vector<std::string> set_letters =
      with(letters, {"!", "!", "Z-a", "A-z", "a-\xC3\x89", "\xC3\xBF-\xC5\xB8", "A-Z", "Ά-Ϗ",
                     "ı-ſ"});
  int refused_masks = 0;
  for (int round = 0; round < 3000; ++round) {
    // Half the masks hold a set somewhere, half hold bytes of no sequence.
    const bool malformed_mask = round % 4 >= 2;
    std::vector<std::string> parts = random_parts(malformed_mask ? with(mask_letters, malformed) : mask_letters, 6);
    if (round % 2) {
      const std::string members = random_text(malformed_mask ? with(set_letters, malformed) : set_letters, 4);
      parts.insert(parts.begin() + pick(parts.size() + 1), "[" + members + "]");
    }
    const std::string mask = joined(parts);
    if (filter_values_t::matches_all(mask.c_str())) continue;
    SCOPED_TRACE(mask);
    std::vector<std::string> texts;
    for (int k = 0; k < 12; ++k) texts.push_back(random_text(text_letters, 6));
    TWildcardMatch general;
    general.Pattern(mask.c_str());
    filter_values_t s;
    std::vector<std::string> expected;
    bool refused = false;
    for (const std::string& t : texts) {
      const bool match = reference_mask_match(mask, t, true, &refused);
      if (refused) {
        ASSERT_THROW(general.Match(t.c_str(), true), EOLAPValueError) << t;
        ASSERT_THROW(general.Match(t.c_str(), false), EOLAPValueError) << t;
      } else {
        ASSERT_EQ(general.Match(t.c_str(), true), match) << t;
        ASSERT_EQ(general.Match(t.c_str(), false), reference_mask_match(mask, t, false)) << t << " with case";
      }
      s.insert(s.value_count(), t.c_str(), false, false);
      if (match) expected.push_back(t);
    }
    if (refused) {
      ++refused_masks;
      ASSERT_THROW(s.set_mask(mask.c_str()), EOLAPValueError);
      ASSERT_EQ(s.mask(), "");
      continue;
    }
    s.set_mask(mask.c_str());
    s.set_filter_on(true);
    ASSERT_EQ(shown(s), expected);
  }
  EXPECT_GT(refused_masks, 0);
}

// With '!' as the negation a '^' is a member wherever it stands, and the
// members of a set are characters.
TEST(FilterValues, SetMembersAreCharactersAndACaretIsOne) {
  const std::vector<const char*> values = {"^", "a", "b", "\xC3\xA9", "\xC3\xA8", "e", "\xE2\x82\xAC"};
  expect_shown(values, {
      {"[^^a]", true, false, {"^", "a"}},
      {"[^^]", true, false, {"^"}},
      {"[\xC3\xA9\xC3\xA8]", true, false, {"\xC3\xA9", "\xC3\xA8"}},
      {"[!\xC3\xA9]", true, false, {"^", "a", "b", "\xC3\xA8", "e", "\xE2\x82\xAC"}},
      {"[\xC3\xA0-\xC3\xAF]", true, false, {"\xC3\xA9", "\xC3\xA8"}},
  });
}

}  // namespace
