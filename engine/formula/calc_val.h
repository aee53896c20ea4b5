// KVOLAP::_calc_val_t: one cell of the formula stack machine.
//
// A cell holds a double (type 'v') or a signed 32-bit integer (types 'i'
// integer, 'S' scope, 'V' value reference). Integer cells always have their
// upper four bytes zero, so an integer cell never reads as a NaN and two
// integer cells are equal exactly when their integers are.
#pragma once

#include <cstdint>

namespace KVOLAP {

union _calc_val_t {
  double v;
  int32_t i;
  uint64_t bits;
};
static_assert(sizeof(_calc_val_t) == 8);

inline _calc_val_t calc_double(double value) {
  _calc_val_t cell;
  cell.v = value;
  return cell;
}

inline _calc_val_t calc_int(int32_t value) {
  _calc_val_t cell;
  cell.bits = static_cast<uint32_t>(value);
  return cell;
}

// False for 0 and for a NaN; an integer cell is false exactly when it is 0.
inline bool calc_truth(double value) {
  return value == value && value != 0;
}

// Truncates toward zero; false for a NaN, an infinity or a value whose
// truncation lies outside the 32-bit range.
inline bool calc_to_int(double value, int32_t& out) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
  out = static_cast<int32_t>(value);
  return true;
}

}  // namespace KVOLAP
