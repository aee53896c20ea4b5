/*
 * Creates components from a metaclass and reads floating-point text, reporting bad text by a
 * result or a default.
 */
#include "components/foundation/zerva_enums.h"

#include "components/foundation/zerva_raise.h"
#include "platform/classes/component.h"
#include "platform/rtl/float_conversion.h"

// Made for its owner as any part is (MakePartBy).
TComponent* ZCreateComponent(TMetaClass* cls, TComponent* owner) {
  if (!cls) RaiseNullArgument();
  // The static_cast below checks nothing, so a class outside TComponent must be refused here.
  if (!cls->InheritsFrom(TComponent::StaticClass()))
    RaiseInvalidArgument("ZCreateComponent", "cls", cls->ClassName().c_str());
  return MakePartBy([&] { return static_cast<TComponent*>(cls->CreateInstance(owner)); });
}

bool ZStringToDouble(const AnsiString& text, double* value) {
  // Converted into a local, so a failure leaves *value untouched; ZStringToDoubleDef relies on
  // that to return def.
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
