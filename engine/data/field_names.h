// Name lists of the engine and their resolution to field numbers.
//
// A name list is an array of std::string that ends at its first empty name
// and is read up to a fixed limit; a null array is an empty list. The cube
// built from a data set resolves its fact and dimension lists with these.
#pragma once

#include <string>
#include <vector>

#include "support/ovt/type_rep.h"

namespace KVOLAP {

// The names before the first empty one, at most `limit`; 0 for null.
int count_names(const std::string* names, int limit);

// The field number of each name; "$reccount" (allowed once) gives -1.
// Throws 0x20005 for a name that is no field, 0x2000A for a second "$reccount".
std::vector<int> resolve_field_names(const std::string* names, int count,
                                     const ovt::STypeRep& type);
// Throws 0x2000A naming the field of the first repeated number.
void check_duplicate_fields(const ovt::STypeRep& type, const std::vector<int>& numbers);
// Throws 0x20006 naming the smallest field that is in both lists.
void check_fact_dimension_overlap(const ovt::STypeRep& type, const std::vector<int>& facts,
                                  const std::vector<int>& dims);

}  // namespace KVOLAP
