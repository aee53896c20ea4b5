// The null indicators of a record: none, one bit per field or one byte per
// field ('1' null, '0' not null), placed before or after the field data.
//
// Owned by its struct type. A map always covers every field of the type: a
// fixed-size map that would be too small takes the compact size instead.
#pragma once

namespace ovt {

class SNullMap {
 public:
  // The empty map: records carry no indicators.
  SNullMap() = default;
  // The map of a type with these flags, fields and bytes of field data.
  SNullMap(unsigned type_flags, int field_count, int data_size);

  bool present() const { return kind_ != none; }
  // Placement in the record.
  int offset() const { return offset_; }
  int size() const { return size_; }

  // Whether field f of the record is null; false for a field outside the map.
  bool test(const void* record, int f) const;
  // Sets or clears field f's indicator; a negative f means every field.
  bool set(void* record, int f, bool on) const;

 private:
  enum kind_t { none, bits, bytes };
  kind_t kind_ = none;
  int fields_ = 0;
  int offset_ = 0;
  int size_ = 0;
};

}  // namespace ovt
