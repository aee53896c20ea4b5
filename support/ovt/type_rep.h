// Struct type representations: the fixed byte layout of a record type.
//
// A record is a block of raw bytes: the fields follow each other in field
// order with no alignment and no padding, with an optional null map before or
// after them. STypeRep holds the field table (field count + 1 entries, the
// last one the null field), the null map and the type's flags; it is also the
// scalar descriptor (id 18) of fields that hold records of this type.
// STypeRepInt is built from a layout and registered with the type engine,
// which gives it a type id and a structure number. Representations are
// counted and immutable once registered; they are released under the engine's
// lock so that no lookup hands out one that is being destroyed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/ovt/layout.h"
#include "support/ovt/null_map.h"
#include "support/ovt/qualified_name.h"
#include "support/ovt/value_type.h"
#include "support/pvarn/smart_ptr.h"

namespace ovt {

class STypeRep;
struct SCluster;

// Initialisation modes of records.
inline constexpr int init_null = 0;  // indicators set (values zeroed when there is no null map)
inline constexpr int init_zero = 1;
inline constexpr int init_min = 2;
inline constexpr int init_max = 3;
inline constexpr int init_declared = 4;  // each field's declared initial value or default
inline constexpr int init_none = 5;

// One field of a struct type.
struct SFieldRep {
  SValueType type{id_null, 0};
  const STypeRep* owner = nullptr;
  int index = 0;
  int offset = 0;                       // in the record
  const char* name = "";                // "" for an unnamed field
  const void* default_value = nullptr;  // the parsed default, or none
  unsigned flags = 0;

  const SScalarDesc& desc() const { return *type.desc(); }
};

class STypeRep : public PRefCounted, public SScalarDesc {
 public:
  const qualified_name& name() const { return name_; }
  // The registered type id; 0 for the void type and unregistered types.
  int type_id() const override { return type_id_; }
  // Equal for structurally equal types; 0 before registration.
  int structure_number() const { return structure_number_; }
  unsigned flags() const { return flags_; }
  int field_count() const { return field_count_; }
  // Field i for i in 0 .. field_count(); the last entry is the null field.
  const SFieldRep& field(int i) const { return fields_[i]; }
  // Bytes of all fields, null map excluded.
  int data_size() const { return data_size_; }
  const SNullMap& nullmap() const { return nullmap_; }
  // The field of that exact name (case-sensitive), or null.
  const SFieldRep* find_field(const std::string& name) const;

  // Record size, null map included.
  int size() const override;
  // Records compared pairwise with compare_records.
  int compare(const SScalarDesc& other, const void* a, int na, const void* b, int nb,
              int modifiers) const override;
  // Records assigned pairwise with assign_record.
  void* convert(const SScalarDesc& other, void* dest, int n, const void* src, int m) const override;
  // The field texts of the first record, concatenated.
  std::string to_string(const void* record, int n) const override;
  // Fills the first record field by field from the text.
  int from_string(void* record, int n, const char* text, int length) const override;
  // Writes the type's declaration: "{ " + each field's declaration and a blank + "}".
  std::ostream& print(std::ostream& out, const void* records, int n) const override;
  // Initialises the first record with the mode and copies it to the others.
  void* fill(void* records, int n, int mode) const override;
  bool is_blank(const void* records, int n) const override;

 protected:
  // The empty representation: no fields; the table is just the null field.
  STypeRep();

  qualified_name name_;
  int structure_number_ = 0;
  int type_id_ = 0;
  int field_count_ = 0;
  int data_size_ = 0;
  unsigned flags_ = 0;
  std::vector<SFieldRep> fields_;
  SNullMap nullmap_;
};

// A struct type built from a layout; registered with the type engine.
class STypeRepInt : public STypeRep {
 public:
  // Builds and checks the layout (the type is not registered yet). A name that
  // is null makes an anonymous type.
  STypeRepInt(const qualified_name* name, const SLayout& layout);
  ~STypeRepInt() override;

 protected:
  // Deletes the representation under the type engine's lock.
  int on_zero(int n) override;

 private:
  friend class STypeEngine;
  void resolve_field(SFieldRep& f, const std::string& type_name, int count);

  std::unique_ptr<char[]> names_;
  std::vector<unsigned char> defaults_;
  // Record types of nested fields, kept alive while this type lives.
  std::vector<PTDirectSmartPtr<STypeRep>> nested_;
  // Set while the type is registered.
  SCluster* cluster_ = nullptr;
};

// The type of nothing: no name, id 0, no fields, record size 0. Never deleted.
class STypeRepVoid : public STypeRep {
 public:
  STypeRepVoid();

 protected:
  int on_zero(int n) override { return n; }
};

// The null field description: the last entry of every field table.
const SFieldRep& null_field();

}  // namespace ovt
