// Set<E, Min, Max>: a set of enumeration values, one bit per ordinal (bit i
// holds the value with ordinal i), as the component state and option sets
// are declared.
#pragma once

#include <cstdint>
#include <initializer_list>

// The only state is bits_, so sets are copied and compared as one 64-bit integer.
template <class E, E Min, E Max>
class Set {
  static_assert(static_cast<int>(Max) < 64 && static_cast<int>(Min) >= 0, "a set holds ordinals 0..63");

 public:
  using Element = E;
  static constexpr E MinValue = Min;
  static constexpr E MaxValue = Max;

  constexpr Set() = default;
  constexpr Set(std::initializer_list<E> values) {
    for (E v : values) *this << v;
  }
  // Bits outside Min..Max are dropped, so any integer is accepted as input.
  static constexpr Set FromBits(uint64_t bits) {
    Set s;
    s.bits_ = bits & Mask();
    return s;
  }
  // One bit for each ordinal from Min to Max. With Min 2 and Max 5, the bits up to 5 give 63, and
  // clearing the two below Min leaves 60.
  static constexpr uint64_t Mask() {
    return (static_cast<int>(Max) == 63 ? ~uint64_t{0} : (uint64_t{2} << static_cast<int>(Max)) - 1) &
           ~((uint64_t{1} << static_cast<int>(Min)) - 1);
  }

  // Adding a value twice changes nothing. The ordinal must be 0 to 63, since it is used as a shift
  // count.
  constexpr Set& operator<<(E v) {
    bits_ |= bit(v);
    return *this;
  }
  constexpr Set& operator>>(E v) {
    bits_ &= ~bit(v);
    return *this;
  }
  constexpr bool Contains(E v) const { return (bits_ & bit(v)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr uint64_t Bits() const { return bits_; }
  constexpr void Clear() { bits_ = 0; }

  // Union, then intersection and difference below, each rebuilt through FromBits.
  friend constexpr Set operator+(Set a, Set b) { return FromBits(a.bits_ | b.bits_); }
  friend constexpr Set operator*(Set a, Set b) { return FromBits(a.bits_ & b.bits_); }
  friend constexpr Set operator-(Set a, Set b) { return FromBits(a.bits_ & ~b.bits_); }
  friend constexpr bool operator==(Set a, Set b) = default;

 private:
  static constexpr uint64_t bit(E v) { return uint64_t{1} << static_cast<int>(v); }
  uint64_t bits_ = 0;
};
