// The null type: the scalar descriptor of type id 0, which stands for "no
// value". It is the descriptor of the null field that ends every field table.
// Null values equal each other and meet no other type.
#pragma once

#include "support/ovt/scalar_desc.h"

namespace ovt {

class SNullType : public SScalarDesc {
 public:
  SNullType() : SScalarDesc(id_null) {}

  int compare(const SScalarDesc& other, const void* mine, int n, const void* theirs, int m,
              int modifiers) const override;
  void* convert(const SScalarDesc& source, void* dest, int n, const void* src,
                int m) const override;
  int from_string(void* dest, int count, const char* text, int length) const override;
  std::string to_string(const void* values, int count) const override;
  void* fill(void* values, int count, int mode) const override;
  void assign(void* dest, int count, const void* src) const override;
  std::ostream& print(std::ostream& out, const void* values, int count) const override;
  bool is_blank(const void* values, int count) const override;
};

// Raise incompatible_error with the code's table text when the type id is not 0.
void throw_if_typed(int type_id, int code);

}  // namespace ovt
