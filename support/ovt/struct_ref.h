// Record pointers: a counted reference to a record's struct type plus the
// address of the record's bytes.
//
// StructRef is the abstract reference; CStructPtr holds an address for
// reading, StructPtr for records that are written. A record pointer keeps its
// type alive; the record's bytes belong to the caller.
#pragma once

#include <utility>

#include "support/ovt/type.h"
#include "support/ovt/type_rep.h"

namespace ovt {

class StructRef {
 public:
  virtual ~StructRef() = default;

  // The address of the record's bytes (null when none).
  virtual void* data(int = 0) const = 0;
  STypeRep& type() const { return *type_; }
  const SType& handle() const { return type_; }

  // Initialises every field of the record (init_null ... init_none).
  void init(int mode) const;

 protected:
  explicit StructRef(SType type) : type_(std::move(type)) {}
  StructRef(const StructRef&) = default;
  StructRef& operator=(const StructRef&) = default;

 private:
  SType type_;
};

class CStructPtr : public StructRef {
 public:
  // The null record: the void type and no address.
  CStructPtr() : StructRef(SType()), address_(nullptr) {}
  CStructPtr(SType type, const void* address)
      : StructRef(std::move(type)), address_(const_cast<void*>(address)) {}

  void* data(int = 0) const override { return address_; }

 private:
  void* address_;
};

class StructPtr : public CStructPtr {
 public:
  StructPtr(SType type, void* address) : CStructPtr(std::move(type), address) {}
};

// Initialises one record of a type with a mode.
void init_record(const STypeRep& type, void* record, int mode);

}  // namespace ovt
