// Currency: a fixed-point number with four decimals, held as a 64-bit count
// of ten-thousandths.
#pragma once

#include <compare>
#include <cstdint>

class Currency {
 public:
  Currency() = default;
  Currency(int value) : Val(static_cast<int64_t>(value) * 10000) {}
  // Rounds to the nearest ten-thousandth, ties to even (as the FPU does);
  // EConvertError for NaN, infinities and values beyond the 64-bit range.
  Currency(double value);

  static Currency FromRaw(int64_t raw) {
    Currency c;
    c.Val = raw;
    return c;
  }
  double ToDouble() const { return static_cast<double>(Val) / 10000.0; }

  friend Currency operator+(Currency a, Currency b) { return FromRaw(a.Val + b.Val); }
  friend Currency operator-(Currency a, Currency b) { return FromRaw(a.Val - b.Val); }
  Currency operator-() const { return FromRaw(-Val); }
  friend bool operator==(Currency a, Currency b) = default;
  friend auto operator<=>(Currency a, Currency b) = default;

  int64_t Val = 0;
};
