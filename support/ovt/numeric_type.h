// Descriptors of the numeric scalar types: byte, int8, uint16, int16, uint32,
// int32, uint64, int64, float, double, ldouble and money.
//
// One instance per C type, owned by the scalar descriptor set. Comparison
// follows the C rules for mixed types (integers under the usual arithmetic
// conversions, anything with a floating side by value in extended precision);
// conversion is a C cast. Text uses "." whatever the locale, and integer text
// outside the range of the type does not convert. "ldouble" is the x87
// extended format stored in 10 bytes.
#pragma once

#include <cstdint>

#include "support/ovt/scalar_desc.h"

namespace ovt {

template <class T>
class STNumericType : public SScalarDesc {
 public:
  explicit STNumericType(unsigned char id) : SScalarDesc(id) {}

  int compare(const SScalarDesc& other, const void* mine, int n, const void* theirs, int m,
              int modifiers) const override;
  void* convert(const SScalarDesc& source, void* dest, int n, const void* src,
                int m) const override;
  int from_string(void* dest, int count, const char* text, int length) const override;
  std::string to_string(const void* values, int count) const override;
  void* fill(void* values, int count, int mode) const override;
  std::istream& read(std::istream& in, void* values, int count) const override;
};

// Money: a signed 64-bit integer that compares, converts and prints as int64
// but meets no other numeric type.
class SCurrencyType : public STNumericType<int64_t> {
 public:
  SCurrencyType() : STNumericType<int64_t>(id_money) {}
};

extern template class STNumericType<uint8_t>;
extern template class STNumericType<int8_t>;
extern template class STNumericType<uint16_t>;
extern template class STNumericType<int16_t>;
extern template class STNumericType<uint32_t>;
extern template class STNumericType<int32_t>;
extern template class STNumericType<uint64_t>;
extern template class STNumericType<int64_t>;
extern template class STNumericType<float>;
extern template class STNumericType<double>;
extern template class STNumericType<long double>;

}  // namespace ovt
