// The type of one field: a scalar descriptor (or a struct type's) and an
// array count. The descriptor is shared and never owned.
#pragma once

#include <string>

#include "support/ovt/scalar_desc.h"

namespace ovt {

class SValueType {
 public:
  // The scalar type of an id (taken as 8 bits; ids above 17 raise
  // std::domain_error) and an array count (0 means one value; for "char" the
  // capacity, terminator included).
  SValueType(int id, int count);
  SValueType(const SScalarDesc* desc, int count) : desc_(desc), count_(count) {}

  const SScalarDesc* desc() const { return desc_; }
  int count() const { return count_; }
  // The count as the descriptors take it: 0 is one value.
  int values() const { return count_ > 0 ? count_ : 1; }

  // The scalar name, the qualified name of a struct type, or "illegal".
  std::string name() const;

 private:
  const SScalarDesc* desc_;
  int count_;
};

}  // namespace ovt
