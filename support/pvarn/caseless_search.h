// Finding a pattern in a text ignoring case, without a folded copy of the
// text: a match is a run of whole characters of the text whose simple case
// folding (letter_case.h) is the pattern's, so that its ends lie in the
// text as written even where folding changes a character's byte count
// (ſ folds to s). A byte that begins no well-formed sequence is a character
// of its own that folds to itself.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pvarn {

class caseless_search_t {
 public:
  // pattern is not empty.
  explicit caseless_search_t(std::string_view pattern);

  struct match_t {
    size_t begin;  // npos when there is none
    size_t end;
  };
  // The first match that begins at or after from.
  match_t find(std::string_view text, size_t from) const;

 private:
  // Whether a match begins at text[i], a character's start; end is where
  // it ends.
  bool matches_at(std::string_view text, size_t i, size_t& end) const;

  std::string folded_;
  // Every way of writing folded_'s first character: itself and each one
  // that folds to it (for σ: σ, Σ and ς), and the first bytes of them.
  std::vector<std::string> first_forms_;
  std::array<bool, 256> first_bytes_{};
};

}  // namespace pvarn
