// TWildcardMatch: a file-name style pattern ("*", "?", "[set]", "[!set]")
// matched against whole texts, as the value filters and searches use it.
//
// Each form of the pattern (as typed, and lower-cased for matching without
// case) is compiled once, on first use, and dropped when the pattern changes.
// Not thread-safe: Match compiles lazily.
#pragma once

#include <memory>

#include "platform/rtl/ansi_string.h"
#include "support/pvarn/regexp.h"

class TWildcardMatch {
 public:
  TWildcardMatch() = default;
  TWildcardMatch(const TWildcardMatch&) = delete;
  TWildcardMatch& operator=(const TWildcardMatch&) = delete;

  const AnsiString& Pattern() const { return pattern_; }
  void Pattern(const AnsiString& pattern);

  // Whether the whole text matches. Throws pvarn::regexp_error for a
  // malformed set in the pattern.
  bool Match(const AnsiString& text, bool ignore_case) const;

 private:
  struct Matcher {
    PRegexp exact{"^$"};
    PRegexp lower{"^$"};
    bool exact_ready = false;
    bool lower_ready = false;
  };

  AnsiString pattern_;
  mutable std::unique_ptr<Matcher> matcher_;
};
