#include "components/foundation/zerva_enums.h"

#include "platform/rtl/float_conversion.h"

bool ZStringToDouble(const AnsiString& text, double* value) {
  double converted;
  if (!TextToFloat(text, converted)) return false;
  *value = converted;
  return true;
}

double ZStringToDoubleDef(const AnsiString& text, double def) {
  double value = def;
  ZStringToDouble(text, &value);
  return value;
}
