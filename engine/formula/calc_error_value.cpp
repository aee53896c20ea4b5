/*
 * Sorts doubles by their exact bit pattern, since comparisons cannot tell one NaN from another,
 * and turns off floating-point traps through fedisableexcept, a GNU extension.
 */
#include "engine/formula/calc_error_value.h"

#include <fenv.h>

#include <cmath>

namespace KVOLAP {

namespace {

constexpr std::uint32_t high_word(std::uint64_t bits) {
  return static_cast<std::uint32_t>(bits >> 32);
}

// Masks the exceptions when the library is loaded.
const bool kMasked = (mask_fp_exceptions(), true);

}  // namespace

int calc_result_code(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const std::uint32_t high = high_word(bits);
  const auto low = static_cast<std::uint32_t>(bits);
  if (low == 0 && (high == 0x7FF00000 || high == 0xFFF00000)) return -2;
  if (!std::isnan(value)) return -1;
  // The sign test keeps results apart: a low word with its top bit set would read as a negative
  // code and could pass for -1 or -2, so it falls through to -3. The bits 0x7FF8FFFF00000005 give
  // 5.
  if (high == 0x7FF8FFFF && static_cast<std::int32_t>(low) >= 0)
    return static_cast<std::int32_t>(low);
  return -3;
}

int infinity_sign(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  if (bits == 0x7FF0000000000000) return 1;
  if (bits == 0xFFF0000000000000) return -1;
  return 0;
}

void mask_fp_exceptions() {
  fedisableexcept(FE_ALL_EXCEPT);
}

}  // namespace KVOLAP
