// Walking a dotted property name ("View.Font.Size") through the published
// object properties of an object.
#pragma once

#include "platform/classes/persistent.h"

// On return object is the last object reached and name the last part, or the
// unresolved rest of the path from the first part that is not a published
// object property or whose object is empty; the result is the published
// property of name on object, or null. A part that is published but not
// object-typed raises EPropertyError "Invalid property path '%s', 's' is not
// object." with the whole path. REQUIRES: object is not null.
const TPropInfo* ResolvePropertyPath(TPersistent*& object, AnsiString& name);

// The same; *crossed_empty tells whether the walk stopped at a published
// object property that holds no object.
const TPropInfo* ResolvePropertyPath(TPersistent*& object, AnsiString& name, bool* crossed_empty);
