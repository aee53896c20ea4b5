// Variant: a value tagged with its type code, with the conversions and
// comparisons of the platform's variants.
//
// Conversions: Empty becomes 0, "" or false; Null converts to nothing (use
// VarToStr for ""); floating values round half to even into integers; true is
// -1 as a number; strings convert to numbers with the current decimal
// separator. A failed conversion raises EVariantTypeCastError, an integer out
// of the target's range EVariantOverflowError.
// Comparison: two numbers compare as integers when both are integral, else as
// doubles; a string and a number compare as numbers; two strings byte-wise;
// Empty compares as 0 or ""; Null equals only Null and is neither less nor
// greater than anything.
#pragma once

#include <concepts>
#include <cstdint>

#include "platform/rtl/ansi_string.h"
#include "platform/rtl/currency.h"
#include "platform/rtl/date_time.h"

using TVarType = uint16_t;

enum : TVarType {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varSmallint = 0x0002,
  varInteger = 0x0003,
  varSingle = 0x0004,
  varDouble = 0x0005,
  varCurrency = 0x0006,
  varDate = 0x0007,
  varBoolean = 0x000B,
  varDecimal = 0x000E,
  varShortInt = 0x0010,
  varByte = 0x0011,
  varWord = 0x0012,
  varLongWord = 0x0013,
  varInt64 = 0x0014,
  varString = 0x0100,
};

enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

class Variant {
 public:
  Variant() = default;
  // bool -> varBoolean, char -> a one-character string, other integers by
  // size and signedness (int8 varShortInt ... int64 varInt64).
  template <std::integral T>
  Variant(T value) {
    if constexpr (std::same_as<T, bool>) {
      type_ = varBoolean;
      int_ = value ? 1 : 0;
    } else if constexpr (std::same_as<T, char>) {
      type_ = varString;
      str_ = AnsiString(1, value);
    } else {
      type_ = type_of_integer<T>();
      int_ = static_cast<int64_t>(value);
    }
  }
  Variant(float value) : type_(varSingle), dbl_(value) {}
  Variant(double value) : type_(varDouble), dbl_(value) {}
  Variant(Currency value) : type_(varCurrency), int_(value.Val) {}
  Variant(TDateTime value) : type_(varDate), dbl_(value.Val) {}
  Variant(const AnsiString& value) : type_(varString), str_(value) {}
  Variant(const std::string& value) : type_(varString), str_(value) {}
  Variant(const char* value) : type_(varString), str_(value) {}

  static Variant NullValue();

  TVarType VType() const { return type_; }
  bool IsNull() const { return type_ == varNull; }
  bool IsEmpty() const { return type_ == varEmpty; }

  int AsInteger() const;
  int64_t AsInt64() const;
  double AsDouble() const;
  Currency AsCurrency() const;
  TDateTime AsDateTime() const;
  bool AsBoolean() const;
  AnsiString AsString() const;
  // This value converted to the type code (Empty and Null stay as they are
  // when converted to themselves).
  Variant AsType(TVarType type) const;

  friend bool operator==(const Variant& a, const Variant& b);
  friend bool operator<(const Variant& a, const Variant& b);
  friend bool operator>(const Variant& a, const Variant& b) { return b < a; }
  friend bool operator<=(const Variant& a, const Variant& b) { return a < b || a == b; }
  friend bool operator>=(const Variant& a, const Variant& b) { return b < a || a == b; }

 private:
  template <class T>
  static constexpr TVarType type_of_integer() {
    if constexpr (sizeof(T) == 1) return std::is_signed_v<T> ? varShortInt : varByte;
    if constexpr (sizeof(T) == 2) return std::is_signed_v<T> ? varSmallint : varWord;
    if constexpr (sizeof(T) == 4) return std::is_signed_v<T> ? varInteger : varLongWord;
    return varInt64;
  }

  [[noreturn]] void cast_error(TVarType to) const;
  // The value as a double, for every numeric kind; false for strings and clear values.
  bool numeric(double& out) const;
  int64_t to_integer(int64_t low, int64_t high, TVarType to) const;

  TVarType type_ = varEmpty;
  int64_t int_ = 0;   // integers, booleans, currency (ten-thousandths)
  double dbl_ = 0.0;  // single, double, date
  AnsiString str_;

  friend TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
};

TVarType VarType(const Variant& v);
bool VarIsNull(const Variant& v);
bool VarIsEmpty(const Variant& v);
// Empty or Null.
bool VarIsClear(const Variant& v);
Variant Null();
Variant Unassigned();
// The string form; "" for Null and Empty.
AnsiString VarToStr(const Variant& v);
Variant VarAsType(const Variant& v, TVarType type);
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
// "Empty", "Null", "Smallint", "Integer", ... "String".
AnsiString VarTypeAsText(TVarType type);
