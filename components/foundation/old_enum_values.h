// The names of a former enumeration that older releases wrote into integer
// properties ("fpg_NONE" 0, "fpg_SUM" 0, "fpg_MIN" 1, "fpg_MAX" 2, "fpg_AVG"
// -1, "fpg_COUNT" 3, ignoring case). They are registered for the type of
// integer properties, so any integer property read from a stream may hold
// one; integers are always written as numbers.
#pragma once

#include "platform/classes/persistent.h"
#include "platform/classes/type_info.h"

// Carries the published integer property "OldEnumValue" whose type the
// names are registered for.
class TOldEnumValue : public TPersistent {
  ZERVA_CLASS(TOldEnumValue, TPersistent)
  int get_value() const { return value_; }

 private:
  int value_ = 0;
};

// The type of TOldEnumValue's "OldEnumValue"; registers the names on first
// use. EPropertyError "Property '%s' not found in class '%s'" when the class
// lacks the property.
const TTypeInfo* GetOldEnumValueType();
