#include "support/pvarn/wildcard.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "support/pvarn/regexp.h"
#include "support/pvarn/utf8.h"

namespace pvarn {

namespace {

// Texts are UTF-8: a character is a byte that does not continue a
// sequence, followed by the bytes that continue it.
constexpr const char* kOneCharacter = "[^\x80-\xBF][\x80-\xBF]*";
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

bool continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// One character of the wildcard: its bytes and, when they are well-formed
// UTF-8, its code point.
struct character_t {
  const char* begin;
  const char* end;
  bool well_formed;
  char32_t code;
};

character_t read_character(const char* p) {
  character_t c{p, p + 1, false, 0};
  while (continues(*c.end)) ++c.end;
  const auto lead = static_cast<unsigned char>(*p);
  const size_t length = static_cast<size_t>(c.end - c.begin);
  size_t expected = 0;
  char32_t code = 0;
  char32_t least = 0;  // below it, the encoding is overlong
  if (lead < 0x80) {
    expected = 1, code = lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    expected = 2, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    expected = 3, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    expected = 4, code = lead & 0x07, least = 0x10000;
  }
  if (expected == 0 || length != expected) return c;
  for (const char* q = p + 1; q < c.end; ++q) code = (code << 6) | (static_cast<unsigned char>(*q) & 0x3F);
  c.well_formed = code >= least && code <= kLastCodePoint && (code < kFirstSurrogate || code > kLastSurrogate);
  c.code = code;
  return c;
}

using code_range_t = std::pair<char32_t, char32_t>;

// The ranges sorted, overlapping and adjacent ones joined, surrogates left
// out (no well-formed text holds them).
std::vector<code_range_t> normalized(std::vector<code_range_t> ranges) {
  std::sort(ranges.begin(), ranges.end());
  std::vector<code_range_t> out;
  auto add = [&out](char32_t lo, char32_t hi) {
    if (lo > hi) return;
    if (!out.empty() && lo <= out.back().second + 1)
      out.back().second = std::max(out.back().second, hi);
    else
      out.emplace_back(lo, hi);
  };
  for (const auto& [lo, hi] : ranges) {
    if (lo < kFirstSurrogate) add(lo, std::min<char32_t>(hi, kFirstSurrogate - 1));
    if (hi > kLastSurrogate) add(std::max<char32_t>(lo, kLastSurrogate + 1), hi);
  }
  return out;
}

// The code points from 1 (no text holds NUL) on that ranges leaves out.
std::vector<code_range_t> complement(const std::vector<code_range_t>& ranges) {
  std::vector<code_range_t> out;
  char32_t next = 1;
  for (const auto& [lo, hi] : ranges) {
    if (lo > next) out.emplace_back(next, lo - 1);
    next = std::max<char32_t>(next, hi + 1);
  }
  if (next <= kLastCodePoint) out.emplace_back(next, kLastCodePoint);
  return normalized(std::move(out));
}

std::string encode(char32_t code) {
  std::string out;
  utf8::append(code, out);
  return out;
}

// A set of bytes from 0x80 on, as the regular expression writes it.
std::string byte_range(unsigned char lo, unsigned char hi) {
  if (lo == hi) return std::string(1, static_cast<char>(lo));
  return std::string("[") + static_cast<char>(lo) + '-' + static_cast<char>(hi) + ']';
}

// The encodings of the code points lo to hi (each above 0x7F), one byte
// sequence of byte ranges per alternative.
void multibyte_alternatives(char32_t lo, char32_t hi, std::vector<std::string>& out) {
  // One encoded length at a time.
  for (const char32_t last : {char32_t{0x7FF}, char32_t{0xFFFF}}) {
    if (lo <= last && hi > last) {
      multibyte_alternatives(lo, last, out);
      multibyte_alternatives(last + 1, hi, out);
      return;
    }
  }
  // Split until every continuation byte spans its whole range or the ends
  // share every byte before it.
  for (int i = 1; i < 4; ++i) {
    const char32_t m = (char32_t{1} << (6 * i)) - 1;
    if ((lo & ~m) == (hi & ~m)) continue;
    if ((lo & m) != 0) {
      multibyte_alternatives(lo, lo | m, out);
      multibyte_alternatives((lo | m) + 1, hi, out);
      return;
    }
    if ((hi & m) != m) {
      multibyte_alternatives(lo, (hi & ~m) - 1, out);
      multibyte_alternatives(hi & ~m, hi, out);
      return;
    }
  }
  const std::string a = encode(lo);
  const std::string b = encode(hi);
  std::string sequence;
  for (size_t k = 0; k < a.size(); ++k)
    sequence += byte_range(static_cast<unsigned char>(a[k]), static_cast<unsigned char>(b[k]));
  out.push_back(std::move(sequence));
}

// The ASCII code points of ranges (NUL left out) as one bracket expression,
// or as one escaped character; empty when there are none. ']' goes first,
// '^' never first, '-' first or last, where each is an ordinary member.
std::string ascii_alternative(const std::vector<code_range_t>& ranges) {
  std::string plain;
  bool close = false;
  bool caret = false;
  bool dash = false;
  for (auto [lo, hi] : ranges) {
    if (lo > 0x7F) break;
    hi = std::min<char32_t>(hi, 0x7F);
    for (char32_t c = std::max<char32_t>(lo, 1); c <= hi;) {
      if (c == ']' || c == '^' || c == '-') {
        (c == ']' ? close : c == '^' ? caret : dash) = true;
        ++c;
        continue;
      }
      char32_t end = c;
      while (end < hi && end + 1 != ']' && end + 1 != '^' && end + 1 != '-') ++end;
      plain += static_cast<char>(c);
      if (end > c) (plain += '-') += static_cast<char>(end);
      c = end + 1;
    }
  }
  if (plain.empty() && !close) {
    if (!dash) return caret ? "\\^" : "";
    return caret ? "[-^]" : "[-]";
  }
  std::string out = "[";
  if (close) out += ']';
  out += plain;
  if (caret) out += '^';
  if (dash) out += '-';
  return out + ']';
}

// One character of the set's members (or, negated, of none of them).
std::string set_pattern(const char* wildcard, const char* members, const char* close, bool negated) {
  std::vector<character_t> chars;
  for (const char* s = members; s < close;) {
    chars.push_back(read_character(s));
    s = chars.back().end;
  }
  std::vector<code_range_t> ranges;
  std::vector<std::string> alternatives;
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
    } else if (!negated) {
      // A member that is no character of UTF-8 matches its own bytes.
      std::string bytes;
      for (const char* b = c.begin; b < c.end; ++b) {
        if (std::strchr("$+.\\]^()|*?[", *b)) bytes += '\\';
        bytes += *b;
      }
      alternatives.push_back(std::move(bytes));
    }
  }
  ranges = normalized(std::move(ranges));
  if (negated) ranges = complement(ranges);
  std::vector<std::string> all;
  if (std::string ascii = ascii_alternative(ranges); !ascii.empty()) all.push_back(std::move(ascii));
  for (const auto& [lo, hi] : ranges)
    if (hi > 0x7F) multibyte_alternatives(std::max<char32_t>(lo, 0x80), hi, all);
  all.insert(all.end(), alternatives.begin(), alternatives.end());
  if (all.empty()) return "[^\x01-\xFF]";  // no character at all
  if (all.size() == 1) return all.front();
  std::string out = "(?:";
  for (size_t i = 0; i < all.size(); ++i) (out += i ? "|" : "") += all[i];
  return out + ")";
}

}  // namespace

std::string wildcard_to_pattern(const char* wildcard, bool bang_negation) {
  if (!wildcard) return "^$";
  const char negation = bang_negation ? '!' : '^';
  std::string out = "^";
  for (const char* p = wildcard; *p != '\0';) {
    const char c = *p++;
    if (c == '*') {
      out += ".*";
      while (*p == '*') ++p;
    } else if (c == '?') {
      out += kOneCharacter;
    } else if (c == '[') {
      const char* members = p;
      const bool negated = *members == negation;
      if (negated) ++members;
      // A set spans at least two characters: "[a]" is the literal text, and
      // so is "[]"; "[!a]" is a set.
      const char* close = std::strchr(members, ']');
      const bool spans_two = close && close > members && (negated || read_character(p).end < close);
      if (spans_two) {
        out += set_pattern(wildcard, members, close, negated);
        p = close + 1;
      } else {
        out += "\\[";
      }
    } else {
      if (std::strchr("$+.\\]^()|", c)) out += '\\';
      out += c;
    }
  }
  out += '$';
  return out;
}

}  // namespace pvarn
