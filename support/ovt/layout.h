// Field layouts: the ordered list of field descriptions from which a struct
// type is built (see SType).
#pragma once

#include <string>
#include <vector>

#include "support/ovt/value_type.h"

namespace ovt {

// Flags of a field description (bits of mask 0x70007 are kept).
inline constexpr unsigned field_flags_mask = 0x70007;
// Declared initial value, bits 16 to 18.
inline constexpr unsigned declared_mask = 0x70000;
inline constexpr unsigned declared_min = 0x10000;
inline constexpr unsigned declared_max = 0x20000;
inline constexpr unsigned declared_zero = 0x30000;
inline constexpr unsigned declared_null = 0x40000;

// Flags of a struct type (the layout's flags are OR-ed in).
inline constexpr unsigned anonymous_type = 0x100;
inline constexpr unsigned nullmap_present = 0x1000000;
inline constexpr unsigned nullmap_compact = 0x2000000;  // the map is sized by the field count
inline constexpr unsigned nullmap_bytes = 0x4000000;    // one indicator byte per field
inline constexpr unsigned nullmap_at_end = 0x8000000;   // the map follows the field data

class SLayout {
 public:
  class Item : public SValueType {
   public:
    Item() : SValueType(id_null, 0) {}
    // A field of a scalar type id 1 to 17. Id 18 makes a field that holds a
    // record: its type is the registered type that the field's name names,
    // resolved in the scope of the new type's name.
    Item(int id, int count, unsigned flags, std::string name, std::string default_text = {});

    unsigned flags = 0;
    std::string name;          // may be empty (an unnamed field)
    std::string default_text;  // empty: no default value
  };

  std::vector<Item> items;
  unsigned flags = 0;
};

}  // namespace ovt
