// Value comparators of data-set columns: less, equal and hash of two stored
// values of one column, given by address.
//
// A column picks its comparator once from its value type; the group-by
// aggregation hashes and compares records through them and dimension
// generation sorts with them. The concrete classes are final, so generators
// that know the class call them without a virtual dispatch. Counted,
// immutable, never failing.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "support/pvarn/elf_hash.h"
#include "support/pvarn/smart_ptr.h"

namespace KVOLAP {

class DataComparator : public PTRefCountImp<PInterlockedCounter> {
 public:
  virtual bool less(const void* a, const void* b) const = 0;
  virtual bool equal(const void* a, const void* b) const = 0;
  virtual std::uint32_t hash(const void* a) const = 0;
};

using FieldComparator = PTDirectSmartPtr<DataComparator>;

// Hash of a 64-bit pattern by its two 32-bit words, low word first.
inline std::uint32_t two_word_hash(std::uint64_t bits) {
  std::uint32_t h = (static_cast<std::uint32_t>(bits) ^ 0x9D059168u) * 1000003u;
  h ^= static_cast<std::uint32_t>(bits >> 32);
  return h ^ 2u;
}

// A block of `length` bytes ("byte" arrays), ordered as unsigned bytes.
class MemDataComparator final : public DataComparator {
 public:
  explicit MemDataComparator(unsigned length) : length_(length) {}
  bool less(const void* a, const void* b) const override { return std::memcmp(a, b, length_) < 0; }
  bool equal(const void* a, const void* b) const override {
    return std::memcmp(a, b, length_) == 0;
  }
  std::uint32_t hash(const void* a) const override { return pvarn::elf_hash(a, length_); }

 private:
  unsigned length_;
};

// A text in a "char" array of `capacity` bytes: up to its NUL, never past the
// array's end; ordered as unsigned bytes, a proper prefix first.
class StrDataComparator final : public DataComparator {
 public:
  explicit StrDataComparator(unsigned capacity) : capacity_(capacity) {}
  bool less(const void* a, const void* b) const override { return order(a, b) < 0; }
  bool equal(const void* a, const void* b) const override { return order(a, b) == 0; }
  std::uint32_t hash(const void* a) const override {
    return pvarn::elf_hash(a, strnlen(static_cast<const char*>(a), capacity_));
  }

 private:
  int order(const void* a, const void* b) const {
    const std::size_t na = strnlen(static_cast<const char*>(a), capacity_);
    const std::size_t nb = strnlen(static_cast<const char*>(b), capacity_);
    const int c = std::memcmp(a, b, na < nb ? na : nb);
    return c ? c : (na < nb ? -1 : na > nb ? 1 : 0);
  }
  unsigned capacity_;
};

// One number of type T. Floating values compare as numbers with every NaN
// equal to every other and after all numbers; 0.0 and -0.0 are equal and hash
// alike, so that equal values always share a hash.
template <class T>
class ScalarDataComparator final : public DataComparator {
 public:
  static T load(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  static bool less_values(T a, T b) {
    if constexpr (std::is_floating_point_v<T>)
      return a < b || (!std::isnan(a) && std::isnan(b));
    else
      return a < b;
  }
  static bool equal_values(T a, T b) {
    if constexpr (std::is_floating_point_v<T>)
      return a == b || (std::isnan(a) && std::isnan(b));
    else
      return a == b;
  }
  static std::uint32_t hash_value(T v) {
    if constexpr (std::is_floating_point_v<T>) {
      if (v == 0) v = 0;
      if (std::isnan(v)) v = std::numeric_limits<T>::quiet_NaN();
    }
    if constexpr (sizeof(T) == 8) {
      std::uint64_t bits;
      std::memcpy(&bits, &v, 8);
      return two_word_hash(bits);
    } else if constexpr (std::is_floating_point_v<T>) {
      std::uint32_t bits;
      std::memcpy(&bits, &v, 4);
      return bits;
    } else {
      return static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
    }
  }

  bool less(const void* a, const void* b) const override { return less_values(load(a), load(b)); }
  bool equal(const void* a, const void* b) const override { return equal_values(load(a), load(b)); }
  std::uint32_t hash(const void* a) const override { return hash_value(load(a)); }
};

// A pointer to a pooled text ("string_ptr"): equal pointers are equal texts;
// other pointers compare their texts as unsigned bytes.
class StrPtrDataComparator final : public DataComparator {
 public:
  static const char* load(const void* p) {
    const char* s;
    std::memcpy(&s, p, sizeof s);
    return s;
  }
  bool less(const void* a, const void* b) const override {
    const char* x = load(a);
    const char* y = load(b);
    return x != y && std::strcmp(x, y) < 0;
  }
  bool equal(const void* a, const void* b) const override {
    const char* x = load(a);
    const char* y = load(b);
    return x == y || std::strcmp(x, y) == 0;
  }
  std::uint32_t hash(const void* a) const override { return pvarn::elf_hash(load(a)); }
};

}  // namespace KVOLAP
