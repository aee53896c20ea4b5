// Descriptors of the two text types: "char", a fixed array of characters
// (count = capacity, NUL-terminated when the text is shorter), and
// "string_ptr", a pointer to a NUL-terminated text that the field does not own.
//
// Character arrays are always read within their capacity. A null string
// pointer reads as the empty text.
#pragma once

#include "support/ovt/scalar_desc.h"

namespace ovt {

class SStringType : public SScalarDesc {
 public:
  SStringType() : SScalarDesc(id_char) {}

  // Byte order (or ASCII case-insensitive with cmp_abs) over the shorter
  // capacity; equal prefixes order by the difference of the capacities.
  int compare(const SScalarDesc& other, const void* mine, int n, const void* theirs, int m,
              int modifiers) const override;
  void* convert(const SScalarDesc& source, void* dest, int n, const void* src,
                int m) const override;
  int from_string(void* dest, int count, const char* text, int length) const override;
  std::string to_string(const void* values, int count) const override;
  void* fill(void* values, int count, int mode) const override;
  void assign(void* dest, int count, const void* src) const override;
  std::istream& read(std::istream& in, void* values, int count) const override;
  std::ostream& print(std::ostream& out, const void* values, int count) const override;
  bool is_blank(const void* values, int count) const override;
};

class SStringPtrType : public SScalarDesc {
 public:
  SStringPtrType() : SScalarDesc(id_string_ptr) {}

  int compare(const SScalarDesc& other, const void* mine, int n, const void* theirs, int m,
              int modifiers) const override;
  // Copies the pointers only; nothing is owned.
  void* convert(const SScalarDesc& source, void* dest, int n, const void* src,
                int m) const override;
  std::string to_string(const void* values, int count) const override;
  void* fill(void* values, int count, int mode) const override;
  bool is_blank(const void* values, int count) const override;
};

}  // namespace ovt
