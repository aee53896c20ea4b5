// Calculation errors carried inside NaN values.
//
// A value computed by a formula or a fact never throws: a failure travels as a
// quiet NaN whose high word is 0x7FF8FFFF and whose low word is the error
// code, so one bad cell does not stop a whole view. Codes 1 to 1999999999 are
// abort codes chosen by formulas; 2000000000 and above are the engine's own.
// A second NaN pattern marks a fact cache cell not computed yet. All of these
// are plain functions on doubles, safe on any thread.
#pragma once

#include <bit>
#include <cstdint>

namespace KVOLAP {

// The engine's calculation codes.
enum calc_code : int {
  kCalcBadSubscript = 2000000001,    // member position outside its level, or a dependent fact
  kCalcBadRelativeDim = 2000000002,  // relative dimension outside the permutation
  kCalcNoFact = 2000000003,          // no fact is being computed, or a dependent fact is read
  kCalcBadScope = 2000000004,        // scope dimension not in the permutation
  kCalcRangeError = 2000000101,      // non-finite built-in result with a range error
  kCalcMathError = 2000000102,       // non-finite built-in result with any other error
  kCalcNotAvailable = 0x7FFFFFFF,    // the value is not available
};

// The error value of a code.
constexpr double calc_error_value(int code) {
  return std::bit_cast<double>(std::uint64_t{0x7FF8FFFF} << 32 | static_cast<std::uint32_t>(code));
}

// The cache cell sentinel; only a bit-for-bit match counts as not computed.
constexpr std::uint64_t kNotComputedBits = 0x7FF8F00000000000;
constexpr double not_computed_value() {
  return std::bit_cast<double>(kNotComputedBits);
}
constexpr bool is_not_computed(double value) {
  return std::bit_cast<std::uint64_t>(value) == kNotComputedBits;
}

// -2 for an infinity, -1 for an ordinary number, the code of an error value,
// and -3 for any other NaN (the not-computed value included).
int calc_result_code(double value);

// -1 for minus infinity, 1 for plus infinity, 0 otherwise.
int infinity_sign(double value);

// Masks every floating-point exception of the calling thread, so arithmetic
// yields infinities and NaNs instead of trapping. Runs once on the thread
// that loads the library; a host that evaluates formulas on other threads
// calls it there too. glibc's mathematical functions already report domain
// and range errors through errno (EDOM, ERANGE) without output, so no math
// error hook is needed.
void mask_fp_exceptions();

}  // namespace KVOLAP
