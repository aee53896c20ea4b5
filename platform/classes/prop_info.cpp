/*
 * Reads and writes an object's published properties through the type-erased accessors of its class
 * table. Lookups by name yield a TPropInfo; the typed getters and setters check its category
 * before they unpack or hand over a TPropValue. Setters also refuse a read-only property, and
 * ordinal and object setters an unfit value, before the object's own setter runs. Text forms of
 * enumerations and sets go through the ordinal pair, and the Variant functions at the end pick a
 * typed accessor by kind, so they inherit the same checks.
 */
#include "platform/classes/prop_info.h"

#include "platform/classes/tobject.h"
#include "platform/rtl/sys_const.h"

// The result must name the TPropValue alternative that Get returns, since the typed getters unpack
// with std::get after checking only this. The default takes integers, characters, enumerations,
// sets and tkInt64 alike, so a new kind that does not travel as int64_t needs its own case.
TPropCategory CategoryOf(TTypeKind kind) {
  switch (kind) {
    case tkFloat:
      return TPropCategory::Float;
    case tkString:
    case tkLString:
    case tkWString:
      return TPropCategory::String;
    case tkVariant:
      return TPropCategory::Variant;
    case tkClass:
      return TPropCategory::Object;
    case tkMethod:
      return TPropCategory::Method;
    default:
      return TPropCategory::Ordinal;
  }
}

// The accessors were built from the C++ type and keep producing its alternative, so a replacement
// type of another category would make the check in a typed getter pass and std::get fail.
TPropInfo&& TPropInfo::Type(const TTypeInfo* type) && {
  if (!type || CategoryOf(type->Kind) != Category()) prop_detail::invalid_value();
  PropType = TTypeRef(type);
  return std::move(*this);
}

void prop_detail::invalid_value() { throw EPropertyError(SInvalidPropertyValue); }

namespace {

// A null prop fails here too, so the result of a failed GetPropInfo can be passed straight to a
// typed accessor.
void check(const TPropInfo* prop, TPropCategory category) {
  if (!prop || prop->Category() != category) throw EPropertyError(SInvalidPropertyValue);
}

// The category is tested first: a read-only property of the wrong kind reports an invalid value,
// not that it is read-only.
void check_writable(const TPropInfo* prop, TPropCategory category) {
  check(prop, category);
  if (!prop->Writable()) throw EPropertyError(SReadOnlyProperty);
}

// Expects an ordinal property. Runs before Set because from_prop narrows with a plain cast:
// without it, 300 written to an unsigned byte property would arrive as 44.
void check_ordinal_range(const TPropInfo* prop, int64_t value) {
  const TTypeInfo* t = prop->PropType;
  if (t->Kind == tkSet) {
    // A set's value is a bit mask, so the limit is on its highest bit, not its size. With a
    // highest element of 2, count is 3: mask 7 shifts to 0 and passes, 8 shifts to 1 and is
    // refused. A negative value has its top bits set and fails likewise. Without an element type
    // every mask passes.
    const int64_t count = t->CompType ? t->CompType->MaxValue + 1 : 64;
    // The count test comes first because shifting a 64-bit value by 64 or more is undefined.
    if (count < 64 && (static_cast<uint64_t>(value) >> count) != 0) throw EPropertyError(SInvalidPropertyValue);
  } else if (value < t->MinValue || value > t->MaxValue) {
    throw EPropertyError(SInvalidPropertyValue);
  }
}

}  // namespace

const TPropInfo* GetPropInfo(const TMetaClass* cls, const AnsiString& name) {
  return cls ? cls->FindProperty(name) : nullptr;
}

const TPropInfo* GetPropInfo(const TObject* instance, const AnsiString& name) {
  return instance ? GetPropInfo(instance->ClassType(), name) : nullptr;
}

// Unlike the lookups above, this needs a non-null class.
const std::vector<const TPropInfo*>& GetPropList(const TMetaClass* cls) { return cls->Properties(); }

// A null instance raises the same unknown-property error, as GetPropInfo answers null for it.
const TPropInfo* FindPropInfo(const TObject* instance, const AnsiString& name) {
  const TPropInfo* p = GetPropInfo(instance, name);
  if (!p) throw EPropertyError(SUnknownProperty, {name});
  return p;
}

int64_t GetOrdProp(const TObject* instance, const TPropInfo* prop) {
  check(prop, TPropCategory::Ordinal);
  return std::get<int64_t>(prop->Get(instance));
}

void SetOrdProp(TObject* instance, const TPropInfo* prop, int64_t value) {
  check_writable(prop, TPropCategory::Ordinal);
  check_ordinal_range(prop, value);
  prop->Set(instance, value);
}

// The ordinal check alone would accept every integer, enumeration or set property, so the kind is
// tested here first.
int64_t GetInt64Prop(const TObject* instance, const TPropInfo* prop) {
  if (!prop || prop->PropType->Kind != tkInt64) throw EPropertyError(SInvalidPropertyValue);
  return GetOrdProp(instance, prop);
}

void SetInt64Prop(TObject* instance, const TPropInfo* prop, int64_t value) {
  if (!prop || prop->PropType->Kind != tkInt64) throw EPropertyError(SInvalidPropertyValue);
  SetOrdProp(instance, prop, value);
}

double GetFloatProp(const TObject* instance, const TPropInfo* prop) {
  check(prop, TPropCategory::Float);
  return std::get<double>(prop->Get(instance));
}

void SetFloatProp(TObject* instance, const TPropInfo* prop, double value) {
  check_writable(prop, TPropCategory::Float);
  prop->Set(instance, value);
}

AnsiString GetStrProp(const TObject* instance, const TPropInfo* prop) {
  check(prop, TPropCategory::String);
  return std::get<AnsiString>(prop->Get(instance));
}

void SetStrProp(TObject* instance, const TPropInfo* prop, const AnsiString& value) {
  check_writable(prop, TPropCategory::String);
  prop->Set(instance, value);
}

Variant GetVariantProp(const TObject* instance, const TPropInfo* prop) {
  check(prop, TPropCategory::Variant);
  return std::get<Variant>(prop->Get(instance));
}

void SetVariantProp(TObject* instance, const TPropInfo* prop, const Variant& value) {
  check_writable(prop, TPropCategory::Variant);
  prop->Set(instance, value);
}

TObject* GetObjectProp(const TObject* instance, const TPropInfo* prop) {
  check(prop, TPropCategory::Object);
  return std::get<TObject*>(prop->Get(instance));
}

void SetObjectProp(TObject* instance, const TPropInfo* prop, TObject* value) {
  check_writable(prop, TPropCategory::Object);
  // Null passes and clears the reference; anything else must descend from the declared class.
  if (value && !value->InheritsFrom(prop->PropType->ClassType)) throw EPropertyError(SInvalidPropertyValue);
  prop->Set(instance, value);
}

TMethod GetMethodProp(const TObject* instance, const TPropInfo* prop) {
  check(prop, TPropCategory::Method);
  return std::get<TMethod>(prop->Get(instance));
}

void SetMethodProp(TObject* instance, const TPropInfo* prop, const TMethod& value) {
  check_writable(prop, TPropCategory::Method);
  prop->Set(instance, value);
}

AnsiString GetEnumProp(const TObject* instance, const TPropInfo* prop) {
  if (!prop || prop->PropType->Kind != tkEnumeration) throw EPropertyError(SInvalidPropertyValue);
  return GetEnumName(prop->PropType, GetOrdProp(instance, prop));
}

// A negative result from GetEnumValue counts as an unknown identifier; others still pass the range
// check in SetOrdProp.
void SetEnumProp(TObject* instance, const TPropInfo* prop, const AnsiString& value) {
  if (!prop || prop->PropType->Kind != tkEnumeration) throw EPropertyError(SInvalidPropertyValue);
  const int64_t v = GetEnumValue(prop->PropType, value);
  if (v < 0) throw EPropertyError(SInvalidPropertyValue);
  SetOrdProp(instance, prop, v);
}

AnsiString GetSetProp(const TObject* instance, const TPropInfo* prop) {
  if (!prop || prop->PropType->Kind != tkSet) throw EPropertyError(SInvalidPropertyValue);
  return SetToString(prop->PropType, static_cast<uint64_t>(GetOrdProp(instance, prop)));
}

// The parsed mask goes through SetOrdProp, so the read-only and range checks apply to text as
// well.
void SetSetProp(TObject* instance, const TPropInfo* prop, const AnsiString& value) {
  if (!prop || prop->PropType->Kind != tkSet) throw EPropertyError(SInvalidPropertyValue);
  SetOrdProp(instance, prop, static_cast<int64_t>(StringToSet(prop->PropType, value)));
}

// A predicate takes precedence over the constant. Needs a non-null prop.
bool IsStoredProp(const TObject* instance, const TPropInfo* prop) {
  return prop->StoredPredicate ? prop->StoredPredicate(instance) : prop->StoredConstant;
}

bool IsDefaultPropValue(const TObject* instance, const TPropInfo* prop) {
  const TPropValue value = prop->Get(instance);
  // Compares alternative and value together. This works for a float declared with Default(0)
  // because Default has already turned the integer into 0.0; an int64_t 0 would never equal a
  // double.
  if (prop->DefaultValue) return value == *prop->DefaultValue;
  switch (prop->Category()) {
    case TPropCategory::Ordinal:
      // An ordinal without a declared default is never at its default, so even 0 gets written.
      return false;
    case TPropCategory::Float:
      return std::get<double>(value) == 0.0;
    case TPropCategory::String:
      return std::get<AnsiString>(value).empty();
    case TPropCategory::Variant:
      return std::get<Variant>(value).IsEmpty();
    case TPropCategory::Object:
      return std::get<TObject*>(value) == nullptr;
    case TPropCategory::Method:
      return !std::get<TMethod>(value);
  }
  return false;
}

Variant GetPropValue(const TObject* instance, const AnsiString& name) {
  const TPropInfo* p = FindPropInfo(instance, name);
  const TTypeInfo* t = p->PropType;
  switch (t->Kind) {
    case tkEnumeration:
      // Boolean shares tkEnumeration with the named enumerations, so it is singled out by type to
      // give a Boolean Variant instead of an identifier.
      if (t == TypeInfo<bool>()) return Variant(GetOrdProp(instance, p) != 0);
      return Variant(GetEnumProp(instance, p));
    case tkSet:
      return Variant(GetSetProp(instance, p));
    case tkInt64:
      return Variant(GetOrdProp(instance, p));
    case tkFloat:
      // TDateTime and Currency both travel as double; the type info is what restores their own
      // Variant types.
      if (t == TypeInfo<TDateTime>()) return Variant(TDateTime(GetFloatProp(instance, p)));
      if (t->FloatType == ftCurr) return Variant(Currency(GetFloatProp(instance, p)));
      return Variant(GetFloatProp(instance, p));
    case tkString:
    case tkLString:
    case tkWString:
      return Variant(GetStrProp(instance, p));
    case tkVariant:
      return GetVariantProp(instance, p);
    case tkClass:
    case tkMethod:
      throw EPropertyError(SInvalidPropertyValue);
    default:
      // tkInt64 has its own case above, so its values are not cut to int here.
      return Variant(static_cast<int>(GetOrdProp(instance, p)));
  }
}

void SetPropValue(TObject* instance, const AnsiString& name, const Variant& value) {
  const TPropInfo* p = FindPropInfo(instance, name);
  const TTypeInfo* t = p->PropType;
  switch (t->Kind) {
    case tkEnumeration:
      // Text is taken as an identifier except for Boolean, where the Variant's own conversion
      // decides. A number is stored as the ordinal, subject to the range check.
      if (value.VType() == varString && t != TypeInfo<bool>()) return SetEnumProp(instance, p, value.AsString());
      if (t == TypeInfo<bool>()) return SetOrdProp(instance, p, value.AsBoolean() ? 1 : 0);
      return SetOrdProp(instance, p, value.AsInt64());
    case tkSet:
      if (value.VType() == varString) return SetSetProp(instance, p, value.AsString());
      return SetOrdProp(instance, p, value.AsInt64());
    case tkFloat:
      return SetFloatProp(instance, p, value.AsDouble());
    case tkString:
    case tkLString:
    case tkWString:
      return SetStrProp(instance, p, value.AsString());
    case tkVariant:
      return SetVariantProp(instance, p, value);
    case tkClass:
    case tkMethod:
      throw EPropertyError(SInvalidPropertyValue);
    default:
      return SetOrdProp(instance, p, value.AsInt64());
  }
}
