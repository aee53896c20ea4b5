#include "platform/rtl/ansi_string.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"
#include "support/pvarn/letter_case.h"
#include "support/pvarn/utf8.h"
#include "tests/support/pvarn/case_examples.h"

namespace {

TEST(AnsiString, OneBasedMembers) {
  const AnsiString s = "Hello";
  EXPECT_EQ(s.SubString(2, 3), "ell");
  EXPECT_EQ(s.SubString(0, 2), "H");
  EXPECT_EQ(s.SubString(4, 100), "lo");
  EXPECT_EQ(s.SubString(6, 1), "");
  EXPECT_EQ(s.SubString(2, -1), "");
  EXPECT_EQ(s.Pos("l"), 3);
  EXPECT_EQ(s.Pos("x"), 0);
  EXPECT_EQ(s.Pos(""), 0);
  EXPECT_EQ(AnsiString(" \t\r\nab \x01").Trim(), "ab");
  EXPECT_EQ(AnsiString("  ab ").TrimLeft(), "ab ");
}

TEST(AnsiString, CaseFunctions) {
  EXPECT_EQ(UpperCase("abcäß"), "ABCäß");
  EXPECT_EQ(AnsiUpperCase("straße ärger ąčęž ÿ"), "STRAßE ÄRGER ĄČĘŽ Ÿ");
  EXPECT_EQ(AnsiLowerCase("ÄÖÜ МОСКВА ΑΒΓ ŁÓDŹ Ё"), "äöü москва αβγ łódź ё");
  EXPECT_EQ(AnsiLowerCase("a\xff\xc3"), "a\xff\xc3");  // malformed bytes pass unchanged
  EXPECT_EQ(CompareText("abc", "ABD"), -1);
  EXPECT_TRUE(SameText("Total", "TOTAL"));
  EXPECT_TRUE(AnsiSameText("Äpfel", "äPFEL"));
  EXPECT_GT(AnsiCompareText("b", "A"), 0);
}

// Unicode's simple mappings: one character for one, never a change of count
// (ß keeps its capital form, İ lowers to i); a byte that begins no sequence
// stays.
TEST(AnsiString, CaseFunctionsMapEveryLetterOneForOne) {
  const struct {
    const char* text;
    const char* lower;
    const char* upper;
  } cases[] = {
      {"ΆΈΉΊΌΎΏ", "άέήίόύώ", "ΆΈΉΊΌΎΏ"},
      {"ґ ә қ ү ө", "ґ ә қ ү ө", "Ґ Ә Қ Ү Ө"},
      {"ς µ ſ", "ς µ ſ", "Σ Μ S"},
      {"ẞ ß", "ß ß", "ẞ ß"},
      {"İ ı", "i ı", "İ I"},
      {"a\xFF\xC3", "a\xFF\xC3", "A\xFF\xC3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AnsiLowerCase(c.text), c.lower);
    EXPECT_EQ(AnsiUpperCase(c.text), c.upper);
  }
}

// Every comparison that ignores case takes the examples' letters alike or
// apart as Unicode's folding does, and texts alike hash alike.
TEST(AnsiString, ComparingWithoutCaseFoldsAsUnicodeDoes) {
  for (const auto& e : case_examples::kExamples) {
    SCOPED_TRACE(std::string(e.typed) + " ~ " + e.word);
    const AnsiString typed = e.typed;
    const AnsiString word = e.word;
    const AnsiString start = case_examples::leading(e.word, case_examples::length(e.typed));
    EXPECT_EQ(SameText(typed, start), e.alike);
    EXPECT_EQ(CompareText(typed, start) == 0, e.alike);
    EXPECT_EQ(AnsiSameText(typed, start), e.alike);
    EXPECT_EQ(AnsiCompareText(typed, start) == 0, e.alike);
    if (e.alike) {
      EXPECT_EQ(TTextHash()(typed), TTextHash()(start));
    }
    const std::string replaced = e.alike ? "#" + word.substr(start.size()) : std::string(word);
    EXPECT_EQ(StringReplace(word, typed, "#", rfIgnoreCase), replaced);
  }
  // Texts that begin alike in ASCII and go on beyond it, or end early.
  const struct {
    const char* a;
    const char* b;
    bool alike;
  } mixed[] = {{"abcſ", "ABCs", true},   {"Kelvin\u212A", "kelvink", true}, {"ab", "abſ", false},
               {"abſ", "ab", false},     {"xſy", "XSZ", false},            {"a\xff", "A\xff", true},
               {"id\xff", "ID\xfe", false}};
  for (const auto& m : mixed) {
    SCOPED_TRACE(std::string(m.a) + " ~ " + m.b);
    EXPECT_EQ(SameText(m.a, m.b), m.alike);
    EXPECT_EQ(CompareText(m.a, m.b) == 0, m.alike);
    if (m.alike) {
      EXPECT_EQ(TTextHash()(m.a), TTextHash()(m.b));
    }
  }
}

TEST(AnsiString, ReplaceAndLineBreaks) {
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfReplaceAll), "aXb-c");
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfReplaceAll | rfIgnoreCase), "a-b-c");
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfIgnoreCase), "a-bxc");
  EXPECT_EQ(StringReplace("aaa", "a", "aa", rfReplaceAll), "aaaaaa");
  // Ignoring case, whole characters of any byte count, never part of one.
  EXPECT_EQ(StringReplace("xſẞſx", "SSS", "-", rfReplaceAll | rfIgnoreCase), "xſẞſx");
  EXPECT_EQ(StringReplace("xſſΣx", "SSς", "-", rfReplaceAll | rfIgnoreCase), "x-x");
  EXPECT_EQ(StringReplace("é\xA9", "\xA9", "-", rfReplaceAll | rfIgnoreCase), "é-");
  // With case too.
  EXPECT_EQ(StringReplace("é\xA9", "\xA9", "-", rfReplaceAll), "é-");
  EXPECT_EQ(StringReplace("été \xC3", "\xC3", "-", rfReplaceAll), "été -");
  EXPECT_EQ(AdjustLineBreaks("a\nb\r\nc\rd\n\re"), "a\r\nb\r\nc\r\nd\r\ne");
  EXPECT_EQ(AdjustLineBreaks("a\r\n\r\nb", tlbsLF), "a\n\nb");
  EXPECT_EQ(ChangeFileExt("/x.d/file.txt", ".csv"), "/x.d/file.csv");
  EXPECT_EQ(ChangeFileExt("/x.d/file", ".csv"), "/x.d/file.csv");
}

// StringReplace as its rule reads: the text's characters taken one by one
// (ignoring case, each folded), a match a run of them that joined are the
// pattern (folded), the leftmost first and the next from its end on.
std::string replaced_by_characters(const std::string& s, const std::string& pattern,
                                   const std::string& by, bool all, bool ignore_case) {
  std::vector<size_t> starts;  // of the characters, then the end
  std::vector<std::string> characters;
  for (size_t i = 0; i < s.size();) {
    const size_t at = i;
    char32_t c = 0;
    const bool well_formed = utf8::next(s, i, c);
    starts.push_back(at);
    const std::string written = s.substr(at, i - at);
    characters.push_back(ignore_case && well_formed ? pvarn::folded_case(written) : written);
  }
  starts.push_back(s.size());
  const std::string wanted = ignore_case ? pvarn::folded_case(pattern) : pattern;
  std::string out;
  size_t copied = 0;
  for (size_t k = 0; k < characters.size();) {
    std::string run;
    size_t e = k;
    while (e < characters.size() && run.size() < wanted.size()) run += characters[e++];
    if (run != wanted) {
      ++k;
      continue;
    }
    out += s.substr(copied, starts[k] - copied) + by;
    copied = starts[e];
    k = e;
    if (!all) break;
  }
  return out + s.substr(copied);
}

// Random texts and patterns of letters whose foldings take other byte
// counts (ſ, the Kelvin sign, ẞ), fold alike (ς, σ, Σ; µ, μ) or apart (İ,
// ı, i), and bytes that begin no well-formed sequence where they stand,
// replaced with case and without.
// ZERVA_RANDOM_SEED=<n> runs another seed.
TEST(AnsiString, ReplaceAgreesWithTheReference) {
  const char* seed_text = std::getenv("ZERVA_RANDOM_SEED");
  const unsigned seed =
      seed_text && *seed_text ? static_cast<unsigned>(std::strtoul(seed_text, nullptr, 10)) : 20260302;
  std::printf("seed %u\n", seed);
  SCOPED_TRACE("ZERVA_RANDOM_SEED=" + std::to_string(seed));
  std::mt19937 rng(seed);
  const std::vector<std::string> pieces = {
      "a",    "A",    "s",    "S",     "ſ",        "k",    "K",        "\u212A", "ς",
      "σ",    "Σ",    "µ",    "μ",     "Μ",        "ẞ",    "ß",        "İ",      "ı",
      "i",    "I",    "é",    "É",     "\xC3",     "\xA9", "\xCE",     "\x83",   "\xE2\x84",
      "\x80", "\xCF", "\xF0", "\x9F", "\xF0\x9F\x98\x80"};
  const auto random_text = [&](size_t least, size_t most) {
    std::string t;
    for (size_t n = least + rng() % (most - least + 1); n > 0; --n) t += pieces[rng() % pieces.size()];
    return t;
  };
  const std::string replacements[] = {"", "-", "<σ>"};
  for (int round = 0; round < 40000; ++round) {
    const std::string text = random_text(0, 14);
    const std::string pattern = random_text(1, 3);
    const std::string& by = replacements[rng() % 3];
    const bool all = rng() % 2 == 0;
    const bool ignore_case = rng() % 2 == 0;
    TReplaceFlags flags = 0;
    if (all) flags |= rfReplaceAll;
    if (ignore_case) flags |= rfIgnoreCase;
    ASSERT_EQ(StringReplace(text, pattern, by, flags),
              replaced_by_characters(text, pattern, by, all, ignore_case))
        << text << " / " << pattern << " / " << by << (all ? " all" : " first")
        << (ignore_case ? " ignoring case" : "");
  }
}

TEST(AnsiString, Integers) {
  EXPECT_EQ(IntToStr(-42), "-42");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(StrToInt(" -12 "), -12);
  EXPECT_EQ(StrToInt("$1F"), 31);
  EXPECT_EQ(StrToInt("0x10"), 16);
  EXPECT_EQ(StrToIntDef("300x", 7), 7);
  for (const char* bad : {"", "1.5", "2147483648", "-2147483649", "12 3", "$"})
    EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  try {
    StrToInt("x");
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "'x' is not a valid integer value");
  }
}

}  // namespace
