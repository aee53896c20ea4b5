#include "support/pvarn/letter_case.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/pvarn/case_examples.h"

namespace {

TEST(LetterCase, FoldingTakesTheExamplesAlikeOrApart) {
  for (const auto& e : case_examples::kExamples) {
    SCOPED_TRACE(std::string(e.typed) + " ~ " + e.word);
    const std::string typed = pvarn::folded_case(e.typed);
    const std::string start =
        pvarn::folded_case(case_examples::leading(e.word, case_examples::length(e.typed)));
    EXPECT_EQ(typed == start, e.alike);
  }
}

TEST(LetterCase, FoldingTakesTheSimpleFoldOfEachCharacter) {
  EXPECT_EQ(pvarn::folded_case("ΣΟΦΊΑ ς µ ſ ẞ \u212A İ ı \xC3"), "σοφία σ μ s ß k İ ı \xC3");
}

// What the wildcard sets rely on: the table lists exactly the code points
// whose folding is another, in rising order, and folding twice is folding
// once.
TEST(LetterCase, TheTableOfFoldingsIsCompleteAndFoldingIsStable) {
  const auto table = pvarn::code_points_that_fold();
  ASSERT_FALSE(table.empty());
  size_t next = 0;
  for (uint32_t code = 0; code <= 0x10FFFF; ++code) {
    const char32_t c = code;
    const char32_t folded = pvarn::folded_case_of(c);
    ASSERT_EQ(pvarn::folded_case_of(folded), folded) << std::hex << code;
    if (folded == c) continue;
    ASSERT_LT(next, table.size()) << std::hex << code;
    ASSERT_EQ(table[next].code, c) << std::hex << code;
    ASSERT_EQ(table[next].folded, folded) << std::hex << code;
    ++next;
  }
  EXPECT_EQ(next, table.size());
}

}  // namespace
