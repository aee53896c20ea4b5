// A short, deterministic fuzz run of the scanner and both parsers: random
// bytes, and formulas mutated with random bytes and formula fragments.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/engine/formula/fuzz/formula_front_end_run.h"

namespace KVOLAP {
namespace {

const std::vector<std::string> kSeeds = {
    "b * (a + b)",         "f(x, y) = x * y",      "ns::sub::f(1) + ns::sub::f(1, 2)",
    "abort(#CODE)",        "a[i + 1] @ $g",        "if(a >= 1, -2^2, not b)",
    "{Sales amount} /% 3", "#{my constant} *% .5", "/* note /* nested */ */ x",
    "SUM($self, Amount)",  "AVG(Sales, $child)",   "f(a, b + 1) <> g()",
};

// Unpaired openers and closers unbalance a seed, and the twenty-digit number is too large for a
// 64-bit integer.
const std::vector<std::string> kFragments = {
    "(",  ")",  ")=", ") =",    ",",
    "[",  "]",  "@",  "::",     "#",
    "#{", "{",  "}",  "/*",     "*/",
    "$",  "$x", "if", "abort",  "not",
    "\n", "\t", "1.", ".5",     "99999999999999999999",
    "%",  "==", "f(", "COUNT(",
};

std::string mutate(std::string text, std::mt19937& random) {
  const int steps = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < steps; ++i) {
    // The position may equal the length, so insertions can also append.
    const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
    switch (random() % 4) {
      case 0:
        text.insert(at, 1, static_cast<char>(random() % 256));
        break;
      case 1:
        // The position is pulled back to the last character, so at least one is erased. Empty text
        // is skipped because size() - 1 would wrap around.
        if (!text.empty()) text.erase(std::min(at, text.size() - 1), 1 + random() % 3);
        break;
      case 2:
        text.insert(at, kFragments[random() % kFragments.size()]);
        break;
      default:
        // Repeats the text before the position, which nests or doubles constructs: "f(x)" at 2
        // becomes "f(f(x)".
        text.insert(at, text.substr(0, at));
        break;
    }
  }
  return text;
}

TEST(FrontEndFuzzTest, RandomAndMutatedInputsNeverCrash) {
  // The fixed seed yields the same inputs in each run, so a failure can be repeated.
  std::mt19937 random(20261214);
  for (int i = 0; i < 3000; ++i) {
    std::string input;
    // Every third input is up to 63 raw bytes, zero bytes included; the others are mutated seeds.
    if (i % 3 == 0) {
      input.resize(random() % 64);
      for (char& c : input) c = static_cast<char>(random() % 256);
    } else {
      input = mutate(kSeeds[random() % kSeeds.size()], random);
    }
    // There is nothing to compare here: the test passes if each call returns without a crash or a
    // failed verify.
    run_formula_front_end(input.data(), input.size());
  }
}

}  // namespace
}  // namespace KVOLAP
