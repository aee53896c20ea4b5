// TWildcardMatch: a file-name style pattern ("*", "?", "[set]", "[!set]")
// matched against whole texts, as the value filters and searches use it.
// Texts are UTF-8 read character by character; a byte that begins no
// well-formed sequence (Latin-1 text, say) is a character of its own.
//
// Matching without case folds the case of the text and of the characters
// of the pattern outside sets (support/pvarn/letter_case.h); a set keeps its
// members and ranges as typed, and a character of the text matches it when
// any character that folds as it does is a member (so "[Z-a]" is valid and
// takes "z", "Z" and "_", and "[σx]" takes "ς" and "Σ"). Each form
// of the pattern (with case and without) is compiled once, on first use,
// and dropped when the pattern changes. Not thread-safe: Match compiles
// lazily.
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

  // Whether the whole text matches. Compiles as Compile does.
  bool Match(const AnsiString& text, bool ignore_case) const;
  // Match ignoring case, for a text that pvarn::folded_case folded already.
  bool MatchFolded(const AnsiString& folded) const;
  // Compiles the form of the pattern that Match uses with ignore_case, unless
  // it is compiled. EOLAPValueError naming the pattern when it cannot be
  // compiled: a set whose range runs backwards (as typed, with case or
  // without), or a pattern too long.
  void Compile(bool ignore_case) const;

 private:
  struct Matcher {
    PRegexp exact{"^$"};
    PRegexp folded{"^$"};  // for folded texts
    bool exact_ready = false;
    bool folded_ready = false;
  };

  [[noreturn]] void refuse(const pvarn::regexp_error& e) const;

  AnsiString pattern_;
  mutable std::unique_ptr<Matcher> matcher_;
};
