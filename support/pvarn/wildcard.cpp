#include "support/pvarn/wildcard.h"

#include <cstring>

namespace pvarn {

namespace {

// Texts are UTF-8: a character is a byte that does not continue a
// sequence, followed by the bytes that continue it.
constexpr const char* kContinuationBytes = "\x80-\xBF";
constexpr const char* kOneCharacter = "[^\x80-\xBF][\x80-\xBF]*";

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
      // A set spans at least two characters: "[a]" is the literal text, and so
      // is "[]", whose ']' the compiler would take as a member; "[!a]" is a set.
      const char* close = std::strchr(members, ']');
      if (close && close > p + 1 && close > members) {
        std::string set;
        for (const char* s = members; s < close; ++s) set += *s == '\\' ? "\\\\" : std::string(1, *s);
        // With "!" as the negation, a leading '^' is a member: it moves to the
        // end, and a trailing '-' to the front, where both are literal.
        if (!negated && set[0] == '^') {
          set.erase(0, 1);
          if (set.size() > 1 && set.back() == '-') {
            set.pop_back();
            if (set[0] != '-') set.insert(0, 1, '-');
          }
          set += '^';
        }
        if (negated) {
          // Any character outside the set: its first byte is neither a
          // member nor a continuation byte. A trailing '-' moves to the
          // front, where it stays literal.
          while (set.size() > 1 && set.back() == '-') {
            set.pop_back();
            if (set[0] != '-') set.insert(0, 1, '-');
          }
          out += "[^" + set + kContinuationBytes + "][" + kContinuationBytes + "]*";
        } else {
          out += "[" + set + "]";
        }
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
