// Fields seen from outside a struct type: SFieldDesc names one field of a
// type (its declaration), SField one field of one record (its value).
// Both default to the null field.
#pragma once

#include <iosfwd>

#include "support/ovt/struct_ref.h"
#include "support/ovt/type_rep.h"

namespace ovt {

class SFieldDesc {
 public:
  SFieldDesc() : rep_(&null_field()) {}
  explicit SFieldDesc(const SFieldRep* rep) : rep_(rep ? rep : &null_field()) {}

  const SFieldRep& rep() const { return *rep_; }

 private:
  const SFieldRep* rep_;
};

// Writes the declaration text of a field: type name, "abs ", "inv ", name,
// "[count]" and its declared initial value or default.
std::ostream& operator<<(std::ostream& out, const SFieldDesc& field);

class SField {
 public:
  SField() : rep_(&null_field()) {}
  // Field number i of the record; the null field when there is no such field.
  SField(const StructRef& record, int i);

  const SFieldRep& rep() const { return *rep_; }
  void* address() const { return static_cast<char*>(record_.data()) + rep_->offset; }
  bool is_null() const { return record_.type().nullmap().test(record_.data(), rep_->index); }

  // Assigns this field from another record's field, null state included.
  void assign(const SField& source) const;
  // Writes the value: "<NULL>", a text, or "{v1 v2 ...}" for an array.
  std::ostream& print(std::ostream& out) const;

 private:
  const SFieldRep* rep_;
  CStructPtr record_;
};

}  // namespace ovt
