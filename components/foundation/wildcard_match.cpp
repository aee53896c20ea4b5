#include "components/foundation/wildcard_match.h"

namespace {

bool matches(const PRegexp& regexp, const AnsiString& text) {
  pvarn::reg_match whole;
  return regexp.match(text.c_str(), &whole, 1) != &whole;
}

}  // namespace

void TWildcardMatch::Pattern(const AnsiString& pattern) {
  if (pattern == pattern_) return;
  pattern_ = pattern;
  matcher_.reset();
}

bool TWildcardMatch::Match(const AnsiString& text, bool ignore_case) const {
  if (!matcher_) matcher_ = std::make_unique<Matcher>();
  Matcher& m = *matcher_;
  if (ignore_case) {
    if (!m.lower_ready) {
      const AnsiString lower = AnsiLowerCase(pattern_);
      m.lower = PRegexp::from_wildcard(lower.c_str(), true);
      m.lower_ready = true;
      if (lower == pattern_) {  // no capitals: one program serves both forms
        m.exact = m.lower;
        m.exact_ready = true;
      }
    }
    return matches(m.lower, AnsiLowerCase(text));
  }
  if (!m.exact_ready) {
    m.exact = PRegexp::from_wildcard(pattern_.c_str(), true);
    m.exact_ready = true;
  }
  return matches(m.exact, text);
}
