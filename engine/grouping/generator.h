// The interface through which a virtual dimension derives its values from a
// real dimension's values (year, month and the other date and time splitters
// of the component layer implement it). A cube owns the generators of its
// virtual dimensions and deletes them through this interface.
#pragma once

#include "support/ovt/value_type.h"

namespace KVOLAP {

class Generator {
 public:
  virtual ~Generator() = default;
  // Writes the value derived from the source value at `src` into `dst`, which
  // has room for one value of the type that describe() answered.
  virtual void compute(void* dst, const void* src) const = 0;
  // The type and array count of the derived values for a source field of this
  // type and count; the null type (id 0) when this generator cannot serve it.
  virtual ovt::SValueType describe(const ovt::SScalarDesc* type, int count) const = 0;
  virtual Generator* clone() const = 0;

 protected:
  Generator() = default;
  Generator(const Generator&) = default;
  Generator& operator=(const Generator&) = default;
};

}  // namespace KVOLAP
