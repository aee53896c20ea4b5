#include "components/foundation/wildcard_match.h"

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"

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

PRegexp TWildcardMatch::compiled(const AnsiString& form) const {
  try {
    return PRegexp::from_wildcard(form.c_str(), true);
  } catch (const pvarn::regexp_error& e) {
    // Every character but the set's is escaped, so the compiler refuses
    // only a reversed range or a program past its size.
    const TVarRec args[] = {pattern_.c_str()};
    throw EOLAPValueError(e.code() == 7 ? ERR_MASK_RANGE : ERR_MASK_TOO_LONG, args, 0);
  }
}

void TWildcardMatch::Compile(bool ignore_case) const {
  if (!matcher_) matcher_ = std::make_unique<Matcher>();
  Matcher& m = *matcher_;
  if (ignore_case && !m.lower_ready) {
    const AnsiString lower = AnsiLowerCase(pattern_);
    m.lower = compiled(lower);
    m.lower_ready = true;
    if (lower == pattern_) {  // no capitals: one program serves both forms
      m.exact = m.lower;
      m.exact_ready = true;
    }
  } else if (!ignore_case && !m.exact_ready) {
    m.exact = compiled(pattern_);
    m.exact_ready = true;
  }
}

bool TWildcardMatch::Match(const AnsiString& text, bool ignore_case) const {
  if (ignore_case) return MatchLowered(AnsiLowerCase(text));
  Compile(false);
  return matches(matcher_->exact, text);
}

bool TWildcardMatch::MatchLowered(const AnsiString& lowered) const {
  Compile(true);
  return matches(matcher_->lower, lowered);
}
