// Finding a text inside another as whole characters, where a byte that
// begins no well-formed sequence is a character of its own.
#include "support/pvarn/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t npos = std::string_view::npos;

// Where the characters of text begin, its end included, read one after
// another from its start.
std::vector<bool> character_starts(std::string_view text) {
  std::vector<bool> starts(text.size() + 1, false);
  for (size_t i = 0; i < text.size();) {
    starts[i] = true;
    char32_t c = 0;
    utf8::next(text, i, c);
  }
  starts[text.size()] = true;
  return starts;
}

TEST(Utf8Find, FindsWholeCharactersOnly) {
  const struct {
    const char* text;
    const char* part;
    size_t from;
    size_t at;
  } cases[] = {
      {"été", "\xC3", 0, npos},  // the bytes of é are not characters
      {"été", "\xA9", 0, npos},
      {"été", "t\xC3", 0, npos},
      {"été", "\xA9t", 0, npos},
      {"été", "té", 0, 2},
      {"\xC3t\xC3", "\xC3", 0, 0},  // Latin-1 bytes stand alone
      {"a\xC3\xA9\xC3", "\xC3", 0, 3},
      {"a\xC3\xA9\xC3", "\xC3", 1, 3},
      {"\xC3\xC3\xA9", "\xC3", 0, 0},
      {"é\xA9", "\xA9", 0, 2},  // a stray continuation byte after a character
      {"\xE2\x82\xC3\xA9", "\x82", 0, 1},  // a cut-short sequence: each byte alone
      {"\xF0\x9F\x98\x80", "\x98", 0, npos},
      {"\xF0\x9F\x98\x80\x98", "\x98", 0, 4},
      {"\xED\xA0\x80", "\xA0", 0, 1},  // an encoded surrogate is no character
      {"\xE0\x80\xAF", "\x80\xAF", 0, 1},  // nor is an overlong form
      {"abc", "", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.part);
    EXPECT_EQ(utf8::find(c.text, c.part, c.from), c.at);
  }
}

// Random texts and parts of ASCII, well-formed characters and bytes that
// begin none where they stand: the character starts read back at most three
// bytes agree with those read from the text's start, and find gives the
// first place where the part lies on them.
// ZERVA_RANDOM_SEED=<n> runs another seed.
TEST(Utf8Find, RandomTextsAgreeWithReadingFromTheStart) {
  const char* seed_text = std::getenv("ZERVA_RANDOM_SEED");
  const unsigned seed =
      seed_text && *seed_text ? static_cast<unsigned>(std::strtoul(seed_text, nullptr, 10)) : 20260301;
  std::printf("seed %u\n", seed);
  SCOPED_TRACE("ZERVA_RANDOM_SEED=" + std::to_string(seed));
  std::mt19937 rng(seed);
  const std::vector<std::string> pieces = {
      "a",   "b",   "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x80", "\xA9", "\xBF", "\xC3",
      "\xE2", "\x82", "\xF0", "\x9F", "\x98",   "\xC0",             "\xE0", "\xED", "\xF4", "\xF5"};
  const auto random_text = [&](size_t most) {
    std::string s;
    for (size_t n = rng() % (most + 1); n > 0; --n) s += pieces[rng() % pieces.size()];
    return s;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string text = random_text(12);
    const std::string part = random_text(3);
    const std::vector<bool> starts = character_starts(text);
    for (size_t i = 0; i <= text.size(); ++i)
      ASSERT_EQ(utf8::begins_character(text, i), starts[i]) << text << " at " << i;
    const size_t from = rng() % (text.size() + 1);
    size_t expected = npos;
    for (size_t p = from; p + part.size() <= text.size() && expected == npos; ++p)
      if (starts[p] && starts[p + part.size()] && text.compare(p, part.size(), part) == 0) expected = p;
    ASSERT_EQ(utf8::find(text, part, from), expected) << text << " / " << part << " from " << from;
  }
}

}  // namespace
