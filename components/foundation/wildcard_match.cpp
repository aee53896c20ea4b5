#include "components/foundation/wildcard_match.h"

#include <string>

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "support/pvarn/letter_case.h"
#include "support/pvarn/wildcard.h"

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

void TWildcardMatch::refuse(const pvarn::regexp_error& e) const {
  // Every character but the set's is escaped, so the converter refuses only
  // a reversed range and the compiler only a program past its size.
  const TVarRec args[] = {pattern_.c_str()};
  throw EOLAPValueError(e.code() == 7 ? ERR_MASK_RANGE : ERR_MASK_TOO_LONG, args, 0);
}

void TWildcardMatch::Compile(bool ignore_case) const {
  if (!matcher_) matcher_ = std::make_unique<Matcher>();
  Matcher& m = *matcher_;
  if (ignore_case ? m.folded_ready : m.exact_ready) return;
  try {
    const std::string form = pvarn::wildcard_to_pattern(pattern_.c_str(), true, ignore_case);
    (ignore_case ? m.folded : m.exact) = PRegexp(form.c_str());
    (ignore_case ? m.folded_ready : m.exact_ready) = true;
    // A pattern that folding leaves alone (nothing in it, in sets or out of
    // them, folds to another character) serves both forms with one program.
    if (ignore_case && !m.exact_ready && form == pvarn::wildcard_to_pattern(pattern_.c_str(), true, false)) {
      m.exact = m.folded;
      m.exact_ready = true;
    }
  } catch (const pvarn::regexp_error& e) {
    refuse(e);
  }
}

bool TWildcardMatch::Match(const AnsiString& text, bool ignore_case) const {
  if (ignore_case) return MatchFolded(AnsiString(pvarn::folded_case(text)));
  Compile(false);
  return matches(matcher_->exact, text);
}

bool TWildcardMatch::MatchFolded(const AnsiString& folded) const {
  Compile(true);
  return matches(matcher_->folded, folded);
}
