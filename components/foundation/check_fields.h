// check_fields: checks that a collection of named items (a slice's dimension
// list, say) names only fields of a field list (the cube's dimensions).
//
// REQUIRES: Items has Count() and Items(int), giving item pointers with
// FieldName(); Fields has Find(name, raise), giving a pointer that is null
// for an absent name when raise is false.
#pragma once

#include "components/foundation/zerva_exceptions.h"

// EOLAPStateError empty_id for a collection without items; otherwise
// EOLAPFieldError missing_id with the name of the first item, in collection
// order, that fields does not have.
template <class Items, class Fields>
void check_fields(const Items& items, const Fields& fields, int empty_id, int missing_id) {
  if (items.Count() == 0) throw EOLAPStateError(empty_id);
  for (int i = 0; i < items.Count(); ++i) {
    const AnsiString name = items.Items(i)->FieldName();
    if (!fields.Find(name, false)) {
      const TVarRec args[] = {name};
      throw EOLAPFieldError(missing_id, args, 0);
    }
  }
}
