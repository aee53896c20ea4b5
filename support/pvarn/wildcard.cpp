#include "support/pvarn/wildcard.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "support/pvarn/letter_case.h"
#include "support/pvarn/regexp.h"
#include "support/pvarn/utf8.h"

namespace pvarn {

namespace {

// One character of the wildcard: a well-formed UTF-8 sequence with its code
// point, or else one byte alone.
struct character_t {
  const char* begin;
  const char* end;
  bool well_formed;
  char32_t code;
};

character_t read_character(const char* p) {
  size_t i = 0;
  char32_t code = 0;
  const bool ok = utf8::next(std::string_view(p, strnlen(p, 4)), i, code);
  return {p, p + i, ok, code};
}

using code_range_t = std::pair<char32_t, char32_t>;

bool is_set_metachar(char32_t c) { return c == ']' || c == '^' || c == '-'; }

// The members as the regular expression's UTF-8 set writes them: the ranges
// (joined where they touch), then the lone bytes in rising order (so that no
// lead byte stands before a continuation byte and makes a sequence with it);
// ']' first, '^' never first and '-' last, where each is an ordinary member.
std::string set_text(std::vector<code_range_t> ranges, const std::bitset<256>& lone, bool negated) {
  std::sort(ranges.begin(), ranges.end());
  bool close = false;
  bool caret = false;
  bool dash = false;
  auto single_out = [&](char32_t c) { (c == ']' ? close : c == '^' ? caret : dash) = true; };
  std::string body;
  for (size_t i = 0; i < ranges.size(); ++i) {
    auto [lo, hi] = ranges[i];
    while (i + 1 < ranges.size() && ranges[i + 1].first <= hi + 1) hi = std::max(hi, ranges[++i].second);
    while (lo <= hi && is_set_metachar(lo)) single_out(lo++);
    while (lo <= hi && is_set_metachar(hi)) single_out(hi--);
    if (lo > hi) continue;
    utf8::append(lo, body);
    if (hi > lo) {
      body += '-';
      utf8::append(hi, body);
    }
  }
  for (int b = 0x80; b < 0x100; ++b)
    if (lone.test(static_cast<size_t>(b))) body += static_cast<char>(b);
  std::string out = negated ? "[^" : "[";
  if (close) out += ']';
  out += body;
  if (caret && !negated && out.size() == 1) {
    if (!dash) return "\\^";  // '^' alone: the literal
    out += '-';
    dash = false;
  }
  if (caret) out += '^';
  if (dash) out += '-';
  return out + ']';
}

// Ignoring case, the texts are folded: the set also takes the folding of
// each member, so that a character of the text matches when any character
// that folds as it does is a member.
void add_foldings(std::vector<code_range_t>& ranges) {
  const std::span<const case_folding_t> foldings = code_points_that_fold();
  const size_t typed = ranges.size();
  for (size_t i = 0; i < typed; ++i) {
    const auto [lo, hi] = ranges[i];
    auto it = std::lower_bound(foldings.begin(), foldings.end(), lo,
                               [](const case_folding_t& f, char32_t c) { return f.code < c; });
    for (; it != foldings.end() && it->code <= hi; ++it)
      ranges.emplace_back(it->folded, it->folded);
  }
}

// One character of the set's members (or, negated, of none of them).
std::string set_pattern(const char* wildcard, const char* members, const char* close, bool negated,
                        bool ignore_case) {
  std::vector<character_t> chars;
  for (const char* s = members; s < close;) {
    chars.push_back(read_character(s));
    s = chars.back().end;
  }
  std::vector<code_range_t> ranges;
  std::bitset<256> lone;
  for (size_t i = 0; i < chars.size(); ++i) {
    const character_t& c = chars[i];
    // A '-' between two members makes a range from the one before it.
    const bool dash = c.end - c.begin == 1 && *c.begin == '-';
    if (dash && i > 0 && i + 1 < chars.size()) {
      const character_t& lo = chars[i - 1];
      const character_t& hi = chars[++i];
      if (!lo.well_formed || !hi.well_formed || lo.code > hi.code)
        throw regexp_error("invalid [] range", 7, wildcard, static_cast<size_t>(c.begin - wildcard));
      ranges.emplace_back(lo.code, hi.code);
    } else if (c.well_formed) {
      ranges.emplace_back(c.code, c.code);
    } else {
      lone.set(static_cast<unsigned char>(*c.begin));
    }
  }
  if (ignore_case) add_foldings(ranges);
  return set_text(std::move(ranges), lone, negated);
}

}  // namespace

std::string wildcard_to_pattern(const char* wildcard, bool bang_negation, bool ignore_case) {
  if (!wildcard) return "^$";
  const char negation = bang_negation ? '!' : '^';
  std::string out = "(?u)^";
  for (const char* p = wildcard; *p != '\0';) {
    const char c = *p++;
    if (c == '*') {
      out += ".*";
      while (*p == '*') ++p;
    } else if (c == '?') {
      out += '.';
    } else if (c == '[') {
      const char* members = p;
      const bool negated = *members == negation;
      if (negated) ++members;
      // A set spans at least two characters: "[a]" is the literal text, and
      // so is "[]"; "[!a]" is a set.
      const char* close = std::strchr(members, ']');
      const bool spans_two = close && close > members && (negated || read_character(p).end < close);
      if (spans_two) {
        out += set_pattern(wildcard, members, close, negated, ignore_case);
        p = close + 1;
      } else {
        out += "\\[";
      }
    } else if (ignore_case && static_cast<unsigned char>(c) >= 0x80) {
      const character_t folded = read_character(p - 1);
      if (folded.well_formed)
        utf8::append(folded_case_of(folded.code), out);
      else
        out += c;
      p = folded.end;
    } else {
      if (std::strchr("$+.\\]^()|", c)) out += '\\';
      out += ignore_case ? static_cast<char>(folded_case_of(static_cast<unsigned char>(c))) : c;
    }
  }
  out += '$';
  return out;
}

}  // namespace pvarn
