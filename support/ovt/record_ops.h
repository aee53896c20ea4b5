// Assignment, comparison and text of whole records.
//
// Records of two types meet when the types have the same type id or the same
// structure number; anything else is incompatible_error 0x403. Fields compare
// in order with the type's and the fields' compare modifiers (cmp_abs,
// cmp_inv, cmp_reverse); null indicators play no part in comparison.
#pragma once

#include <iosfwd>

#include "support/ovt/struct_ref.h"

namespace ovt {

// Copies the source record into the destination record.
void assign_record(const StructRef& dest, const StructRef& source);
void assign_record(const STypeRep& dest_type, void* dest, const STypeRep& source_type,
                   const void* source);

// Negative, 0 or positive as the first record orders before, with or after the second.
int compare_records(const StructRef& first, const StructRef& second, int modifiers);
int compare_records(const STypeRep& first_type, const void* first, const STypeRep& second_type,
                    const void* second, int modifiers);

// Writes a blank, then each field's value followed by a blank.
std::ostream& operator<<(std::ostream& out, const StructRef& record);

}  // namespace ovt
