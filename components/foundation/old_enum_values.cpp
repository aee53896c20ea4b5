/*
 * Lets names of a former enumeration be read as integers. GetOldEnumValueType looks up the
 * published property, takes its type and registers the two conversion functions for it; only the
 * direction from name to number yields a value. LoadingDataThreshold separately converts a version
 * text once and keeps the number.
 */
#include "components/foundation/old_enum_values.h"

#include <charconv>

#include "components/foundation/loading_data.h"
#include "components/foundation/storage_helper.h"
#include "platform/classes/integer_consts.h"
#include "platform/classes/prop_info.h"
#include "platform/rtl/exception.h"

ZERVA_PUBLISHED(TOldEnumValue, Property("OldEnumValue", &TOldEnumValue::get_value))

namespace {

const TIdentMapEntry old_enum_names[] = {{0, "fpg_NONE"}, {0, "fpg_SUM"},  {1, "fpg_MIN"},
                                         {2, "fpg_MAX"},  {-1, "fpg_AVG"}, {3, "fpg_COUNT"}};

// A name of the table gives its value; anything else its decimal number
// (0 when it is none) and failure.
bool old_ident_to_int(const AnsiString& ident, int& value) {
  if (IdentToInt(ident, value, old_enum_names, static_cast<int>(std::size(old_enum_names)))) return true;
  // from_chars leaves value untouched when it finds no number, so 0 is set first. "12" gives 12,
  // yet the result is still false.
  value = 0;
  std::from_chars(ident.data(), ident.data() + ident.size(), value);
  return false;
}

bool old_int_to_ident(int, AnsiString& ident) {
  ident = "Old value not converts to!!!";
  return false;
}

}  // namespace

const TTypeInfo* GetOldEnumValueType() {
  // Runs once; if it throws, the next call tries again.
  static const TTypeInfo* type = [] {
    const TPropInfo* prop = GetPropInfo(TOldEnumValue::StaticClass(), "OldEnumValue");
    if (!prop) throw EPropertyError("Property 'OldEnumValue' not found in class 'TOldEnumValue'");
    const TTypeInfo* info = prop->PropType.get();
    RegisterIntegerConsts(info, old_ident_to_int, old_int_to_ident);
    return info;
  }();
  return type;
}

unsigned LoadingDataThreshold() {
  static const unsigned threshold = TStorageHelper::convert("2.0.0.01");
  return threshold;
}
