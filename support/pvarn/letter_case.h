// Letter case as Unicode gives it, taken from the ICU library: the simple
// (one code point to one code point) case mappings and the simple default
// case folding, never a table of our own. Folding is what comparing without
// case uses: two characters are alike when they fold to the same one (ά and
// Ά, ς, σ and Σ, µ and μ, ſ and s, ẞ and ß); İ and ı fold to themselves,
// apart from i and I.
//
// Texts are UTF-8 read character by character: a well-formed sequence is
// one code point, mapped as such; a byte that begins no well-formed
// sequence stands alone and has no other case. A text keeps its number of
// characters, though not always its number of bytes (ſ folds to s).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace pvarn {

char32_t lower_case_of(char32_t c);
char32_t upper_case_of(char32_t c);
char32_t folded_case_of(char32_t c);

std::string lower_case(std::string_view text);
std::string upper_case(std::string_view text);
std::string folded_case(std::string_view text);

// A code point whose folding is another one.
struct case_folding_t {
  char32_t code;
  char32_t folded;
};
// Every such code point, in rising order (read from the library once, on
// first use).
std::span<const case_folding_t> code_points_that_fold();

}  // namespace pvarn
