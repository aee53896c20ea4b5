/*
 * Follows a dotted name part by part, moving the caller's object and name along in place, so that
 * when the walk stops they show how far it got.
 */
#include "components/foundation/property_path.h"

#include "platform/rtl/exception.h"

const TPropInfo* ResolvePropertyPath(TPersistent*& object, AnsiString& name) {
  return ResolvePropertyPath(object, name, nullptr);
}

const TPropInfo* ResolvePropertyPath(TPersistent*& object, AnsiString& name, bool* crossed_empty) {
  if (crossed_empty) *crossed_empty = false;
  // Kept whole for the error text, since name shrinks on the way.
  const AnsiString path = name;
  for (size_t dot; (dot = name.find('.')) != AnsiString::npos;) {
    const TPropInfo* prop = GetPropInfo(object, name.substr(0, dot));
    if (!prop) return nullptr;
    if (prop->PropType->Kind != tkClass)
      throw EPropertyError("Invalid property path '%s', 's' is not object.", {path});
    auto* next = dynamic_cast<TPersistent*>(GetObjectProp(object, prop));
    if (!next) {
      if (crossed_empty) *crossed_empty = true;
      return nullptr;
    }
    object = next;
    // With "View.Font.Size" dot is 4, so "Font.Size" remains.
    name.erase(0, dot + 1);
  }
  return GetPropInfo(object, name);
}
