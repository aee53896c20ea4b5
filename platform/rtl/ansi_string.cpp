/*
 * Supplies the byte-string helpers: slicing, trimming, case mapping, comparison, replacement, line
 * breaks and number conversion. Positions are 1-based byte offsets, with 0 for not found. The
 * case-ignoring comparison, the equality test and the hash share one per-character key, which
 * keeps unordered containers consistent: a change to that key changes all three. The integer
 * parsers funnel into a single 64-bit routine, and the narrower and throwing forms only add a
 * range check, a default or an exception.
 */
#include "platform/rtl/ansi_string.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "platform/rtl/exception.h"
#include "platform/rtl/sys_const.h"
#include "support/pvarn/caseless_search.h"
#include "support/pvarn/letter_case.h"
#include "support/pvarn/utf8.h"

AnsiString AnsiString::SubString(int index, int count) const {
  // Positions before the text use up count without giving bytes: SubString(-1, 4) covers positions
  // -1 to 2, so count becomes 2 and index 1.
  if (index < 1) {
    count += index - 1;
    index = 1;
  }
  if (count <= 0 || index > Length()) return AnsiString();
  return AnsiString(substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
}

int AnsiString::Pos(const AnsiString& sub) const { return ::Pos(sub, *this); }
AnsiString AnsiString::Trim() const { return ::Trim(*this); }
AnsiString AnsiString::TrimLeft() const { return ::TrimLeft(*this); }
AnsiString AnsiString::TrimRight() const { return ::TrimRight(*this); }
AnsiString AnsiString::UpperCase() const { return ::UpperCase(*this); }
AnsiString AnsiString::LowerCase() const { return ::LowerCase(*this); }

int Pos(const AnsiString& sub, const AnsiString& s) {
  if (sub.empty()) return 0;
  size_t at = s.find(sub);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

namespace {

// The unsigned cast keeps bytes from 0x80 up, negative where char is signed, from passing as
// blanks and being trimmed off UTF-8 text.
bool is_blank(char c) { return static_cast<unsigned char>(c) <= 32; }

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// A character's place in CompareText's order: its folding, with ASCII small
// letters taken as capitals (so ASCII texts keep their upper-case order),
// and a byte that begins no well-formed sequence after every code point.
// Reads the character at text[i] and moves i past it.
uint32_t text_order_key(const AnsiString& text, size_t& i) {
  const unsigned char b = static_cast<unsigned char>(text[i]);
  if (b < 0x80) {
    ++i;
    return static_cast<unsigned char>(ascii_upper(static_cast<char>(b)));
  }
  char32_t c = 0;
  // Code points end at 0x10FFFF, so a stray byte 0xFF gets 0x1100FF and cannot share a key with a
  // real character.
  if (!utf8::next(text, i, c)) return 0x110000u + b;
  c = pvarn::folded_case_of(c);
  // A folding can land in ASCII: U+212A, the Kelvin sign, folds to k. Raising it to K gives it the
  // key that a plain k or K gets above.
  return c < 0x80 ? static_cast<unsigned char>(ascii_upper(static_cast<char>(c))) : c;
}

int sign_of(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

}  // namespace

AnsiString Trim(const AnsiString& s) { return TrimLeft(TrimRight(s)); }

AnsiString TrimLeft(const AnsiString& s) {
  size_t i = 0;
  while (i < s.size() && is_blank(s[i])) ++i;
  return AnsiString(s.substr(i));
}

AnsiString TrimRight(const AnsiString& s) {
  size_t n = s.size();
  while (n > 0 && is_blank(s[n - 1])) --n;
  return AnsiString(s.substr(0, n));
}

// Bytes beyond ASCII pass through unchanged, so UTF-8 sequences stay whole and the length stays
// the same.
AnsiString UpperCase(const AnsiString& s) {
  AnsiString r = s;
  std::transform(r.begin(), r.end(), r.begin(), ascii_upper);
  return r;
}

AnsiString LowerCase(const AnsiString& s) {
  AnsiString r = s;
  std::transform(r.begin(), r.end(), r.begin(), ascii_lower);
  return r;
}

namespace {

// CompareText of what follows a[i] and b[j].
int compare_text_from(const AnsiString& a, const AnsiString& b, size_t i, size_t j) {
  while (i < a.size() && j < b.size()) {
    const uint32_t x = text_order_key(a, i);
    const uint32_t y = text_order_key(b, j);
    if (x != y) return x < y ? -1 : 1;
  }
  // With all shared characters equal, the text that has some left is the greater, so a prefix
  // sorts first.
  return i < a.size() ? 1 : j < b.size() ? -1 : 0;
}

}  // namespace

int CompareText(const AnsiString& a, const AnsiString& b) { return compare_text_from(a, b, 0, 0); }

bool SameText(const AnsiString& a, const AnsiString& b) {
  // ASCII characters compare a byte each; from the first beyond ASCII on,
  // as CompareText compares.
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const char x = a[i];
    const char y = b[i];
    // The OR has its high bit set when either byte does. Everything before i was ASCII in both
    // texts, so i starts a character in each. Lengths can't decide from here, as equal characters
    // may differ in byte count.
    if (static_cast<unsigned char>(x | y) >= 0x80) return compare_text_from(a, b, i, i) == 0;
    if (x != y && ascii_upper(x) != ascii_upper(y)) return false;
  }
  return a.size() == b.size();
}

AnsiString AnsiUpperCase(const AnsiString& s) { return AnsiString(pvarn::upper_case(s)); }
AnsiString AnsiLowerCase(const AnsiString& s) { return AnsiString(pvarn::lower_case(s)); }

int AnsiCompareStr(const AnsiString& a, const AnsiString& b) { return sign_of(a.compare(b)); }

// Its order can differ from CompareText's: folding takes A to a (97), which sorts after '_' (95),
// while CompareText ranks the letter as A (65), before it.
int AnsiCompareText(const AnsiString& a, const AnsiString& b) {
  return sign_of(pvarn::folded_case(a).compare(pvarn::folded_case(b)));
}

bool AnsiSameText(const AnsiString& a, const AnsiString& b) { return AnsiCompareText(a, b) == 0; }

AnsiString StringReplace(const AnsiString& s, const AnsiString& old_pattern, const AnsiString& new_pattern,
                         TReplaceFlags flags) {
  // An empty pattern has no bytes to move the search forward, so the text is returned as it is.
  if (old_pattern.empty()) return s;
  const bool all = (flags & rfReplaceAll) != 0;
  std::string out;
  out.reserve(s.size());  // grows only where replacements are longer
  // Everything in s before this offset is already in out. Searching goes on in s, never in out, so
  // inserted text is not matched again: replacing every "a" in "aa" by "aa" gives "aaaa" and
  // stops.
  size_t copied_to = 0;
  const auto replace = [&](size_t begin, size_t end) {
    out.append(s, copied_to, begin - copied_to);
    out += new_pattern;
    copied_to = end;
  };
  if ((flags & rfIgnoreCase) != 0) {
    const pvarn::caseless_search_t search(old_pattern);
    // The match reports its own end because a caseless match may have another byte length than the
    // pattern.
    for (auto m = search.find(s, 0); m.begin != std::string::npos; m = search.find(s, m.end)) {
      replace(m.begin, m.end);
      if (!all) break;
    }
  } else {
    for (size_t at; (at = utf8::find(s, old_pattern, copied_to)) != std::string::npos;) {
      replace(at, at + old_pattern.size());
      if (!all) break;
    }
  }
  out.append(s, copied_to, std::string::npos);
  return AnsiString(std::move(out));
}

AnsiString AdjustLineBreaks(const AnsiString& s, TTextLineBreakStyle style) {
  const char* brk = style == tlbsCRLF ? "\r\n" : "\n";
  std::string out;
  out.reserve(s.size() + s.size() / 16);
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\r' || c == '\n') {
      char other = c == '\r' ? '\n' : '\r';
      // Only the opposite character completes a pair: CR LF CR gives two breaks, and LF LF also
      // stays two.
      if (i + 1 < s.size() && s[i + 1] == other) ++i;
      out += brk;
    } else {
      out += c;
    }
  }
  return AnsiString(std::move(out));
}

AnsiString ChangeFileExt(const AnsiString& file_name, const AnsiString& ext) {
  // Looking for either character stops a dot in a directory name from counting: for "a.b/c" the
  // slash is found, and ext is appended to the whole name.
  size_t dot = file_name.find_last_of("./");
  if (dot == std::string::npos || file_name[dot] != '.') return AnsiString(file_name + ext);
  return AnsiString(file_name.substr(0, dot) + ext);
}

AnsiString IntToStr(int64_t value) { return AnsiString(std::to_string(value)); }

AnsiString IntToHex(int64_t value, int digits) {
  char buf[32];
  // The cast gives negative values their two's complement form, so -1 becomes sixteen F's whatever
  // digits says. Sixteen is also the longest result, which the buffer always holds.
  auto r = std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(value), 16);
  std::string hex(buf, r.ptr);
  for (char& c : hex) c = ascii_upper(c);
  if (static_cast<int>(hex.size()) < digits) hex.insert(0, static_cast<size_t>(digits) - hex.size(), '0');
  return AnsiString(std::move(hex));
}

// On failure value is left untouched.
bool TryStrToInt64(const AnsiString& text, int64_t& value) {
  const AnsiString s = Trim(text);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Rejects blank text as well as a sign or a prefix with no digits after it.
  if (i >= s.size()) return false;
  uint64_t magnitude = 0;
  auto r = std::from_chars(s.data() + i, s.data() + s.size(), magnitude, base);
  // Parsing into an unsigned type accepts no further sign, so "--5" and "$-5" fail. Trailing
  // characters, as in "12a", and magnitudes beyond 64 bits fail too.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  if (negative) {
    // The negative side reaches one further, to 2^63. Subtracting from zero in unsigned arithmetic
    // yields that value without signed overflow.
    if (magnitude > static_cast<uint64_t>(INT64_MAX) + 1) return false;
    value = static_cast<int64_t>(0 - magnitude);
  } else {
    if (magnitude > static_cast<uint64_t>(INT64_MAX)) return false;
    value = static_cast<int64_t>(magnitude);
  }
  return true;
}

bool TryStrToInt(const AnsiString& s, int& value) {
  int64_t v = 0;
  // Hexadecimal is a magnitude, not a bit pattern: "$FFFFFFFF" is 4294967295, which is above
  // INT_MAX, so it fails instead of giving -1.
  if (!TryStrToInt64(s, v) || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

int StrToInt(const AnsiString& s) {
  int v = 0;
  if (!TryStrToInt(s, v)) throw EConvertError(SInvalidInteger, {s});
  return v;
}

// Text that is a number but doesn't fit an int gives def as well.
int StrToIntDef(const AnsiString& s, int def) {
  int v = 0;
  return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64(const AnsiString& s) {
  int64_t v = 0;
  if (!TryStrToInt64(s, v)) throw EConvertError(SInvalidInteger, {s});
  return v;
}

bool IsValidIdent(const AnsiString& s) {
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (s.empty() || !alpha(s[0])) return false;
  // Skipping the first character relies on the emptiness test above.
  return std::all_of(s.begin() + 1, s.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

size_t TTextHash::operator()(const AnsiString& text) const {
  // FNV-1a over the characters' places in CompareText's order, so that texts
  // SameText takes for one hash alike; an ASCII character is one byte, its
  // capital.
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      hash = (hash ^ static_cast<unsigned char>(ascii_upper(c))) * 1099511628211ull;
      ++i;
      continue;
    }
    uint32_t key = text_order_key(text, i);
    // The key is fed low byte first, without leading zero bytes. A character folding into ASCII
    // thus adds the single byte that the branch above adds for its capital.
    do {
      hash = (hash ^ (key & 0xFF)) * 1099511628211ull;
      key >>= 8;
    } while (key != 0);
  }
  return static_cast<size_t>(hash);
}
