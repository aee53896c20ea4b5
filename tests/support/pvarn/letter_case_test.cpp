#include "support/pvarn/letter_case.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Wildcard sets that ignore case rely on these: every code point has at
// most one other case, the two fold to the same small letter, and no
// capital lies past kLastCapital.
TEST(LetterCase, CasesPairUpAndNoCapitalLiesPastTheLast) {
  for (uint32_t code = 0; code <= 0x10FFFF; ++code) {
    const char32_t c = code;
    const char32_t small = pvarn::lower_case_of(c);
    const char32_t capital = pvarn::upper_case_of(c);
    ASSERT_TRUE(pvarn::lower_case_of(small) == small) << std::hex << code;
    if (small != c) {
      ASSERT_TRUE(c <= pvarn::kLastCapital && capital == c && pvarn::upper_case_of(small) == c) << std::hex << code;
    }
    if (capital != c) {
      ASSERT_TRUE(pvarn::lower_case_of(capital) == c) << std::hex << code;
    }
  }
}

}  // namespace
