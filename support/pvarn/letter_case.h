// Letter case of single code points: the capital and small letters of the
// Latin-1, Latin Extended-A, Greek and Cyrillic blocks pair up, and every
// other code point is its own case. The text case functions (AnsiLowerCase,
// AnsiUpperCase) and the wildcard sets that ignore case share this table, so
// a text and a set fold alike.
#pragma once

namespace pvarn {

// No code point above this one is a capital.
constexpr char32_t kLastCapital = 0x42F;

// The small letter of a capital, else c.
char32_t lower_case_of(char32_t c);
// The capital of a small letter, else c.
char32_t upper_case_of(char32_t c);

}  // namespace pvarn
