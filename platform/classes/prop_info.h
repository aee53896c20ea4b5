// Published properties: the table each class declares next to itself, and
// reading and writing a property of an object by name.
//
// A class publishes its properties in its ZERVA_PUBLISHED table (tobject.h),
// one line each, in declaration order; the class reference lists the
// inherited ones first (a redeclared name keeps the inherited place):
//
//   ZERVA_PUBLISHED(TFoo,
//     Property("Count", &TFoo::GetCount, &TFoo::SetCount).Default(0),
//     Property("Kind", &TFoo::FKind).Default(fkPlain).Stored(&TFoo::store_kind),
//     Property("Caption", &TFoo::GetCaption, &TFoo::SetCaption),
//     Property("Items", &TFoo::GetItems, &TFoo::SetItems),
//     IndexedProperty("ShowTotals", 1, &TFoo::get_flag, &TFoo::set_flag).Default(true),
//     Property("OnChange", &TFoo::FOnChange),
//     Unpublished("Tag"))
//
// The getter is a const or non-const member function, or a data member (then
// read and written directly); the setter a member function taking the value
// (by value or const reference), or absent for a read-only property. The
// kind and type come from the C++ type (type_info.h), so an enumeration
// brings its identifiers with it and a property never repeats them; .Type()
// names a more specific type of the same kind (TColor over Integer).
// .Default() gives the declared default (ordinals and floats; absent means
// "nodefault"); .Stored() a constant or a const predicate member (taking the
// index for indexed properties). Values travel as TPropValue: ordinals
// (enumerations, sets as bit masks, booleans, characters, integers) as
// int64_t, floats (Currency, TDateTime) as double, strings as AnsiString,
// class references as TObject*, events as TMethod.
//
// A form reader or writer needs nothing else: it walks GetPropList of the
// instance's class, skips what IsStoredProp refuses or IsDefaultPropValue
// finds at its default, branches on PropType->Kind (enumerations by
// identifier through GetEnumProp/SetEnumProp, sets through GetSetProp/
// SetSetProp, class properties inline or by name depending on whether
// PropType->ClassType is a component) and sets what it reads by name with
// GetPropInfo and the typed setters. Event values compare equal when they
// bind the same object and method, so a writer can find a handler's name.
//
// Why this shape: dozens of component classes declare tables, so a line must
// stay short; deducing kind and type from the accessor means a table cannot
// disagree with the code it describes; and type-erased accessors let the
// streaming code be written once, against TPropInfo only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "platform/classes/type_info.h"
#include "platform/rtl/exception.h"

using TPropValue = std::variant<int64_t, double, AnsiString, Variant, TObject*, TMethod>;

// Which TPropValue alternative a type kind travels as.
enum class TPropCategory { Ordinal, Float, String, Variant, Object, Method };
TPropCategory CategoryOf(TTypeKind kind);

struct TPropInfo {
  AnsiString Name;
  TTypeRef PropType;
  int Index = 0;  // the index of an indexed property
  std::function<TPropValue(const TObject*)> Get;
  std::function<void(TObject*, const TPropValue&)> Set;       // empty: read-only
  std::function<bool(const TObject*)> StoredPredicate;        // empty: StoredConstant
  bool StoredConstant = true;
  std::optional<TPropValue> DefaultValue;                     // empty: nodefault
  bool Withdrawn = false;  // an Unpublished entry: the inherited one is dropped
  // An event's: the signature of its closure (typeid of R(A...)).
  const std::type_info* Signature = nullptr;

  bool Writable() const { return static_cast<bool>(Set); }
  TPropCategory Category() const { return CategoryOf(PropType->Kind); }

  template <class V>
  TPropInfo&& Default(V value) &&;
  TPropInfo&& Stored(bool stored) && {
    StoredConstant = stored;
    StoredPredicate = nullptr;
    return std::move(*this);
  }
  template <class T>
  TPropInfo&& Stored(bool (T::*predicate)() const) && {
    StoredPredicate = [predicate](const TObject* o) { return (static_cast<const T*>(o)->*predicate)(); };
    return std::move(*this);
  }
  template <class T>
  TPropInfo&& Stored(bool (T::*predicate)(int) const) && {
    StoredPredicate = [predicate, index = Index](const TObject* o) {
      return (static_cast<const T*>(o)->*predicate)(index);
    };
    return std::move(*this);
  }
  // REQUIRES: type has the same category as the deduced type.
  TPropInfo&& Type(const TTypeInfo* type) &&;
};

namespace prop_detail {

template <class V>
constexpr bool is_ordinal = std::is_integral_v<V> || std::is_enum_v<V> || type_info_detail::is_set<V>::value;
template <class V>
constexpr bool is_float = std::is_floating_point_v<V> || std::is_same_v<V, Currency> || std::is_same_v<V, TDateTime>;

[[noreturn]] void invalid_value();

template <class V>
TPropValue to_prop(const V& v) {
  if constexpr (type_info_detail::is_set<V>::value) {
    return static_cast<int64_t>(v.Bits());
  } else if constexpr (is_ordinal<V>) {
    return static_cast<int64_t>(v);
  } else if constexpr (std::is_same_v<V, Currency>) {
    return v.ToDouble();
  } else if constexpr (is_float<V>) {
    return static_cast<double>(v);
  } else if constexpr (std::is_same_v<V, AnsiString> || std::is_same_v<V, Variant>) {
    return v;
  } else if constexpr (std::is_pointer_v<V>) {
    return const_cast<TObject*>(static_cast<const TObject*>(v));
  } else {
    return v.Method();
  }
}

template <class V>
V from_prop(const TPropValue& p) {
  if constexpr (is_ordinal<V>) {
    const int64_t* i = std::get_if<int64_t>(&p);
    if (!i) invalid_value();
    if constexpr (type_info_detail::is_set<V>::value) return V::FromBits(static_cast<uint64_t>(*i));
    else if constexpr (std::is_same_v<V, bool>) return *i != 0;
    else return static_cast<V>(*i);
  } else if constexpr (is_float<V>) {
    const double* d = std::get_if<double>(&p);
    if (!d) invalid_value();
    if constexpr (std::is_same_v<V, Currency>) return Currency(*d);
    else return V(*d);
  } else if constexpr (std::is_same_v<V, AnsiString> || std::is_same_v<V, Variant>) {
    const V* s = std::get_if<V>(&p);
    if (!s) invalid_value();
    return *s;
  } else if constexpr (std::is_pointer_v<V>) {
    TObject* const* o = std::get_if<TObject*>(&p);
    if (!o) invalid_value();
    if (!*o) return nullptr;
    V typed = dynamic_cast<V>(*o);
    if (!typed) invalid_value();
    return typed;
  } else {
    const TMethod* m = std::get_if<TMethod>(&p);
    if (!m) invalid_value();
    V closure = V::FromMethod(*m);
    if (*m && !closure) invalid_value();
    return closure;
  }
}

template <class M>
struct member;
template <class T, class V>
  requires(!std::is_function_v<V>)
struct member<V T::*> {
  using Class = T;
  using Value = V;
};
template <class T, class R>
struct member<R (T::*)() const> {
  using Class = T;
  using Value = std::remove_cvref_t<R>;
};
template <class T, class R>
struct member<R (T::*)()> {
  using Class = T;
  using Value = std::remove_cvref_t<R>;
};
template <class T, class R>
struct member<R (T::*)(int) const> {
  using Class = T;
  using Value = std::remove_cvref_t<R>;
};
template <class T, class R>
struct member<R (T::*)(int)> {
  using Class = T;
  using Value = std::remove_cvref_t<R>;
};

// Only an indexed getter or setter keeps the index.
template <class T, class G>
auto read(G getter, [[maybe_unused]] int index) {
  using V = typename member<G>::Value;
  if constexpr (std::is_invocable_v<G, T*, int>) {
    return [getter, index](const TObject* o) -> TPropValue {
      return to_prop<V>((const_cast<T*>(static_cast<const T*>(o))->*getter)(index));
    };
  } else {
    return [getter](const TObject* o) -> TPropValue {
      T* self = const_cast<T*>(static_cast<const T*>(o));
      if constexpr (std::is_member_object_pointer_v<G>) return to_prop<V>(self->*getter);
      else return to_prop<V>((self->*getter)());
    };
  }
}

template <class T, class V, class S>
std::function<void(TObject*, const TPropValue&)> write(S setter, [[maybe_unused]] int index) {
  if constexpr (std::is_null_pointer_v<S>) {
    return nullptr;
  } else if constexpr (std::is_invocable_v<S, T*, int, V>) {
    return [setter, index](TObject* o, const TPropValue& p) {
      (static_cast<T*>(o)->*setter)(index, from_prop<V>(p));
    };
  } else {
    return [setter](TObject* o, const TPropValue& p) {
      T* self = static_cast<T*>(o);
      if constexpr (std::is_member_object_pointer_v<S>) self->*setter = from_prop<V>(p);
      else (self->*setter)(from_prop<V>(p));
    };
  }
}

}  // namespace prop_detail

// A property read and written through getter and setter (see above). With a
// data member as getter and no setter, the member is written directly.
template <class G, class S = std::nullptr_t>
TPropInfo Property(const char* name, G getter, S setter = nullptr) {
  using T = typename prop_detail::member<G>::Class;
  using V = typename prop_detail::member<G>::Value;
  TPropInfo p;
  p.Name = name;
  p.PropType = TTypeRef(&TypeInfo<V>);
  if constexpr (type_info_detail::is_closure<V>::value) p.Signature = &typeid(typename V::Signature);
  p.Get = prop_detail::read<T>(getter, 0);
  if constexpr (std::is_member_object_pointer_v<G> && std::is_null_pointer_v<S>)
    p.Set = prop_detail::write<T, V>(getter, 0);
  else
    p.Set = prop_detail::write<T, V>(setter, 0);
  return p;
}

// A property whose getter and setter take an index first.
template <class G, class S = std::nullptr_t>
TPropInfo IndexedProperty(const char* name, int index, G getter, S setter = nullptr) {
  using T = typename prop_detail::member<G>::Class;
  using V = typename prop_detail::member<G>::Value;
  TPropInfo p;
  p.Name = name;
  p.Index = index;
  p.PropType = TTypeRef(&TypeInfo<V>);
  p.Get = prop_detail::read<T>(getter, index);
  p.Set = prop_detail::write<T, V>(setter, index);
  return p;
}

// Withdraws an inherited property from a class's table: a descendant whose
// older streams stored another value under that name reads it itself.
inline TPropInfo Unpublished(const char* name) {
  TPropInfo info;
  info.Name = name;
  info.Withdrawn = true;
  return info;
}

template <class V>
TPropInfo&& TPropInfo::Default(V value) && {
  TPropValue v = prop_detail::to_prop<V>(value);
  if (std::holds_alternative<int64_t>(v) && Category() == TPropCategory::Float)
    v = static_cast<double>(std::get<int64_t>(v));
  if (Category() != TPropCategory::Ordinal && Category() != TPropCategory::Float) prop_detail::invalid_value();
  DefaultValue = v;
  return std::move(*this);
}

// ---- access by property ----

// The property of that name (case-insensitive), or null.
const TPropInfo* GetPropInfo(const TMetaClass* cls, const AnsiString& name);
const TPropInfo* GetPropInfo(const TObject* instance, const AnsiString& name);
// Every published property, inherited ones first.
const std::vector<const TPropInfo*>& GetPropList(const TMetaClass* cls);

// The typed accessors raise EPropertyError for a property of another kind, a
// read-only property, a value outside an ordinal type's range or an object
// of the wrong class.
int64_t GetOrdProp(const TObject* instance, const TPropInfo* prop);
void SetOrdProp(TObject* instance, const TPropInfo* prop, int64_t value);
// tkInt64 properties only.
int64_t GetInt64Prop(const TObject* instance, const TPropInfo* prop);
void SetInt64Prop(TObject* instance, const TPropInfo* prop, int64_t value);
double GetFloatProp(const TObject* instance, const TPropInfo* prop);
void SetFloatProp(TObject* instance, const TPropInfo* prop, double value);
AnsiString GetStrProp(const TObject* instance, const TPropInfo* prop);
void SetStrProp(TObject* instance, const TPropInfo* prop, const AnsiString& value);
Variant GetVariantProp(const TObject* instance, const TPropInfo* prop);
void SetVariantProp(TObject* instance, const TPropInfo* prop, const Variant& value);
TObject* GetObjectProp(const TObject* instance, const TPropInfo* prop);
void SetObjectProp(TObject* instance, const TPropInfo* prop, TObject* value);
TMethod GetMethodProp(const TObject* instance, const TPropInfo* prop);
void SetMethodProp(TObject* instance, const TPropInfo* prop, const TMethod& value);
// Enumerations by identifier; EPropertyError for an unknown identifier.
AnsiString GetEnumProp(const TObject* instance, const TPropInfo* prop);
void SetEnumProp(TObject* instance, const TPropInfo* prop, const AnsiString& value);
// Sets as "[a,b]".
AnsiString GetSetProp(const TObject* instance, const TPropInfo* prop);
void SetSetProp(TObject* instance, const TPropInfo* prop, const AnsiString& value);

// Whether a writer stores the property: its stored constant or predicate.
bool IsStoredProp(const TObject* instance, const TPropInfo* prop);
// Whether the value equals the declared default; without one, whether a
// non-ordinal is zero, empty, unassigned or nil (ordinals without a default
// are never default).
bool IsDefaultPropValue(const TObject* instance, const TPropInfo* prop);

// ---- access by name ----
// EPropertyError "Property %s does not exist" for an unknown name.
const TPropInfo* FindPropInfo(const TObject* instance, const AnsiString& name);
// The value as a Variant: enumerations (but Boolean) and sets as their text.
Variant GetPropValue(const TObject* instance, const AnsiString& name);
// Sets from a Variant, converting; enumerations and sets accept their text.
void SetPropValue(TObject* instance, const AnsiString& name, const Variant& value);
