// Run-time type information of published property types.
//
// A TTypeInfo describes one type: its kind and name, and for ordinals the
// range and (enumerations) the identifiers, for sets the element type, for
// floats the float type, for classes the class reference. Readers and writers
// of stored forms branch on Kind and stream enumerations by identifier.
//
// TypeInfo<T>() gives the description of a C++ type: the integers, bool,
// char, floating types, Currency, TDateTime, AnsiString, Variant, Set<>,
// pointers to classes of the object model, TClosure<> and every enumeration
// declared with ZERVA_ENUM. ZERVA_ENUM declares the enumeration and its
// identifiers in one place, so their order cannot drift apart:
//   ZERVA_ENUM(TDimAxis, uint8_t, dax_Vertical, dax_Horizontal, dax_Outside);
// The values must be the plain sequence 0, 1, 2 ... (no "= n").
#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/rtl/ansi_string.h"
#include "platform/rtl/closure.h"
#include "platform/rtl/currency.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/set.h"
#include "platform/rtl/variant.h"

class TObject;
class TMetaClass;

enum TTypeKind {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkLString,
  tkWString,
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64,
  tkDynArray,
};

enum TOrdType { otSByte, otUByte, otSWord, otUWord, otSLong, otULong };
enum TFloatType { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  AnsiString Name;
  TOrdType OrdType = otSLong;          // tkInteger, tkChar, tkEnumeration, tkSet
  int64_t MinValue = 0;                // tkInteger, tkChar, tkEnumeration, tkInt64
  int64_t MaxValue = 0;
  std::vector<AnsiString> EnumNames;   // tkEnumeration: identifier of each ordinal
  const TTypeInfo* CompType = nullptr; // tkSet: the element enumeration
  TFloatType FloatType = ftDouble;     // tkFloat
  TMetaClass* ClassType = nullptr;     // tkClass

  static TTypeInfo Enumeration(const char* name, const char* identifiers);
};

// Identifier of an ordinal ("" outside the range) and ordinal of an
// identifier (case-insensitive, -1 when unknown). Boolean gives "False"/"True".
AnsiString GetEnumName(const TTypeInfo* info, int64_t value);
int64_t GetEnumValue(const TTypeInfo* info, const AnsiString& name);
// Sets as text: "[fsBold,fsItalic]" (brackets optional when reading; an
// unknown identifier raises EPropertyError).
AnsiString SetToString(const TTypeInfo* info, uint64_t bits, bool brackets = true);
uint64_t StringToSet(const TTypeInfo* info, const AnsiString& text);

namespace type_info_detail {
template <class T>
struct is_set : std::false_type {};
template <class E, E Min, E Max>
struct is_set<Set<E, Min, Max>> : std::true_type {};
template <class T>
struct is_closure : std::false_type {};
template <class Sig>
struct is_closure<TClosure<Sig>> : std::true_type {};

const TTypeInfo* ordinal(const char* name, TTypeKind kind, TOrdType ord, int64_t min, int64_t max);
const TTypeInfo* boolean();
const TTypeInfo* floating(const char* name, TFloatType type);
const TTypeInfo* ansi_string();
const TTypeInfo* variant();
const TTypeInfo* method();
const TTypeInfo* set_of(const TTypeInfo* element);
const TTypeInfo* class_info(TMetaClass* cls);
}  // namespace type_info_detail

template <class T>
const TTypeInfo* TypeInfo() {
  using namespace type_info_detail;
  if constexpr (std::is_same_v<T, bool>) {
    return boolean();
  } else if constexpr (std::is_same_v<T, char>) {
    return ordinal("Char", tkChar, otUByte, 0, 255);
  } else if constexpr (std::is_integral_v<T> && sizeof(T) == 8) {
    return ordinal(std::is_signed_v<T> ? "Int64" : "UInt64", tkInt64, otSLong, INT64_MIN, INT64_MAX);
  } else if constexpr (std::is_integral_v<T>) {
    constexpr bool s = std::is_signed_v<T>;
    if constexpr (sizeof(T) == 1) return ordinal(s ? "ShortInt" : "Byte", tkInteger, s ? otSByte : otUByte, s ? -128 : 0, s ? 127 : 255);
    if constexpr (sizeof(T) == 2) return ordinal(s ? "SmallInt" : "Word", tkInteger, s ? otSWord : otUWord, s ? -32768 : 0, s ? 32767 : 65535);
    if constexpr (sizeof(T) == 4) return ordinal(s ? "Integer" : "Cardinal", tkInteger, s ? otSLong : otULong, s ? INT32_MIN : 0, s ? INT32_MAX : UINT32_MAX);
  } else if constexpr (std::is_enum_v<T>) {
    return ZervaTypeInfo(static_cast<T*>(nullptr));
  } else if constexpr (std::is_same_v<T, float>) {
    return floating("Single", ftSingle);
  } else if constexpr (std::is_same_v<T, double>) {
    return floating("Double", ftDouble);
  } else if constexpr (std::is_same_v<T, long double>) {
    return floating("Extended", ftExtended);
  } else if constexpr (std::is_same_v<T, Currency>) {
    return floating("Currency", ftCurr);
  } else if constexpr (std::is_same_v<T, TDateTime>) {
    return floating("TDateTime", ftDouble);
  } else if constexpr (std::is_same_v<T, AnsiString>) {
    return ansi_string();
  } else if constexpr (std::is_same_v<T, Variant>) {
    return variant();
  } else if constexpr (is_set<T>::value) {
    return set_of(TypeInfo<typename T::Element>());
  } else if constexpr (is_closure<T>::value) {
    return method();
  } else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<T>>>) {
    return class_info(std::remove_cv_t<std::remove_pointer_t<T>>::StaticClass());
  } else {
    static_assert(sizeof(T) == 0, "no type information for this type");
  }
}

// A type description fixed at once, or looked up on first use. Property
// tables hold the lookup, so two classes may publish properties of each
// other's class without building their class references in a circle.
class TTypeRef {
 public:
  TTypeRef(const TTypeInfo* fixed = nullptr) : fixed_(fixed) {}
  explicit TTypeRef(const TTypeInfo* (*lookup)()) : lookup_(lookup) {}
  const TTypeInfo* get() const { return fixed_ ? fixed_ : lookup_ ? lookup_() : nullptr; }
  const TTypeInfo* operator->() const { return get(); }
  operator const TTypeInfo*() const { return get(); }

 private:
  const TTypeInfo* fixed_ = nullptr;
  const TTypeInfo* (*lookup_)() = nullptr;
};

#define ZERVA_ENUM(Name, Underlying, ...)                                            \
  enum Name : Underlying { __VA_ARGS__ };                                            \
  inline const TTypeInfo* ZervaTypeInfo(Name*) {                                     \
    static const TTypeInfo* info = new TTypeInfo(TTypeInfo::Enumeration(#Name, #__VA_ARGS__)); \
    return info;                                                                     \
  }                                                                                  \
  static_assert(true)
