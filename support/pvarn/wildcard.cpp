#include "support/pvarn/wildcard.h"

#include <cstring>

namespace pvarn {

std::string wildcard_to_pattern(const char* wildcard, bool bang_negation) {
  if (!wildcard) return "^$";
  const char negation = bang_negation ? '!' : '^';
  std::string out = "^";
  for (const char* p = wildcard; *p != '\0';) {
    const char c = *p++;
    if (c == '*') {
      out += ".*";
      while (*p == '*' || *p == '?') ++p;
    } else if (c == '?') {
      out += '.';
    } else if (c == '[') {
      const char* members = p;
      const bool negated = *members == negation;
      if (negated) ++members;
      // A set spans at least two characters: "[a]" is the literal text, and so
      // is "[]", whose ']' the compiler would take as a member; "[!a]" is a set.
      const char* close = std::strchr(members, ']');
      if (close && close > p + 1 && close > members) {
        out += negated ? "[^" : "[";
        for (const char* s = members; s <= close; ++s)
          out += *s == '\\' ? "\\\\" : std::string(1, *s);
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
