// Storage type codes: the `type` byte of a dimension header, and their mapping
// to and from the value types of the record type system.
//
// Codes: 1 char, 2 FixedString (char array of `arraydim` characters), 3 string
// pointer (stored as text), 5 byte, 6 uint16, 7 uint32, 8 uint64, 9 int8,
// 10 int16, 11 int32, 12 int64, 13 float, 14 double, 17 time, 18 date,
// 19 timestamp. Fixed-size values are stored in their in-memory little-endian
// form.
#pragma once

#include <cstdint>

#include "support/ovt/value_type.h"

namespace KVOLAP {

enum storage_code : std::uint8_t {
  kStorageChar = 1,
  kStorageFixedString = 2,
  kStorageStringPtr = 3,
  kStorageDouble = 14,  // also the code of every fact
};

// The storage code of a field of that type id and array count. char gives 1
// for count 0 and 2 for any positive count; other types accept counts 0 and 1.
// Throws internal_error 0x100001 "Arrays of type <name> are not allowed" for a
// count of 2 or more, "Illegal OVT type: %s (%x)" for a type without a code.
int storage_type_of(int type_id, int count);

// The value type of a storage code and array dimension. Throws bad_header "The
// non-zero array dimension is not supported for any storage types except
// FixedString", or "Illegal microcube storage data type: %x".
ovt::SValueType type_of_storage(int code, std::uint32_t arraydim);

// Bytes of one stored value of a fixed-size code (1 and 5-19), 0 for codes 2 and 3.
unsigned storage_element_size(int code);

}  // namespace KVOLAP
