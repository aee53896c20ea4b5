/*
 * Converts variants between types, compares them and names their types. The type tag tells which
 * field holds the value: int_ for integers, booleans and currency in ten-thousandths, dbl_ for
 * singles, doubles and dates, str_ for strings. Whole-number conversions go through to_integer,
 * floating ones mostly through numeric, and AsType picks the conversion by target type. Empty
 * converts as 0, false or an empty string; AsType takes Null only to Empty or to Null itself and
 * throws for other targets.
 */
#include "platform/rtl/variant.h"

#include <climits>
#include <cmath>

#include "platform/rtl/exception.h"
#include "platform/rtl/float_conversion.h"
#include "platform/rtl/sys_const.h"

namespace {

// Includes varBoolean, so code that needs True as -1 must handle that type before it reads int_
// directly.
bool is_integral(TVarType t) {
  switch (t) {
    case varSmallint:
    case varInteger:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
      return true;
    default:
      return false;
  }
}

template <class T>
int three_way(T a, T b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

TVariantRelationship relation(int c) { return c < 0 ? vrLessThan : c > 0 ? vrGreaterThan : vrEqual; }

}  // namespace

Variant Variant::NullValue() {
  Variant v;
  v.type_ = varNull;
  return v;
}

// Does not return: several callers end on it without giving a value.
void Variant::cast_error(TVarType to) const {
  throw EVariantTypeCastError(SVarTypeCouldNotConvert, {VarTypeAsText(type_), VarTypeAsText(to)});
}

// Returns false for strings, Empty and Null, so callers deal with those themselves.
bool Variant::numeric(double& out) const {
  switch (type_) {
    case varSingle:
    case varDouble:
    case varDate:
      out = dbl_;
      return true;
    case varCurrency:
      out = Currency::FromRaw(int_).ToDouble();
      return true;
    case varBoolean:
      out = int_ ? -1.0 : 0.0;
      return true;
    default:
      if (!is_integral(type_)) return false;
      out = static_cast<double>(int_);
      return true;
  }
}

// Reads the value as a whole number within low..high; to serves only to name the target in errors.
int64_t Variant::to_integer(int64_t low, int64_t high, TVarType to) const {
  int64_t v = 0;
  switch (type_) {
    case varEmpty:
      return 0;
    case varBoolean:
      // Returned before the range check, so True converted to varByte becomes 255.
      return int_ ? -1 : 0;
    case varCurrency:
      // Under the default rounding mode halves go to the even neighbour: 2.5, held as 25000, gives
      // 2, and 3.5 gives 4.
      v = static_cast<int64_t>(std::nearbyint(static_cast<double>(int_) / 10000.0));
      break;
    case varString: {
      // Tried first so that large integers keep all their digits, which a double could not hold
      // beyond 2^53.
      if (TryStrToInt64(str_, v)) break;
      double d = 0;
      if (!TextToFloat(str_, d)) cast_error(to);
      if (!(std::fabs(d) < 9.2e18)) throw EVariantOverflowError(SVarOverflow, {VarTypeAsText(type_), VarTypeAsText(to)});
      v = static_cast<int64_t>(std::nearbyint(d));
      break;
    }
    default: {
      if (is_integral(type_)) {
        v = int_;
        break;
      }
      double d = 0;
      if (!numeric(d)) cast_error(to);
      // The bound lies just below 2^63, about 9.22e18, so the cast to int64_t stays defined.
      // Writing the test as a negation also rejects NaN.
      if (!(std::fabs(d) < 9.2e18)) throw EVariantOverflowError(SVarOverflow, {VarTypeAsText(type_), VarTypeAsText(to)});
      v = static_cast<int64_t>(std::nearbyint(d));
    }
  }
  if (v < low || v > high) throw EVariantOverflowError(SVarOverflow, {VarTypeAsText(type_), VarTypeAsText(to)});
  return v;
}

int Variant::AsInteger() const { return static_cast<int>(to_integer(INT_MIN, INT_MAX, varInteger)); }

int64_t Variant::AsInt64() const { return to_integer(INT64_MIN, INT64_MAX, varInt64); }

double Variant::AsDouble() const {
  double d = 0;
  if (type_ == varEmpty) return 0.0;
  if (numeric(d)) return d;
  if (type_ == varString && TextToFloat(str_, d)) return d;
  cast_error(varDouble);
}

Currency Variant::AsCurrency() const {
  if (type_ == varCurrency) return Currency::FromRaw(int_);
  const double d = type_ == varEmpty ? 0.0 : Variant(*this).AsDouble();
  // Currency stores ten-thousandths in 64 bits, which puts its limit near 9.22e14.
  if (!(std::fabs(d) < 9.2e14)) throw EVariantOverflowError(SVarOverflow, {VarTypeAsText(type_), VarTypeAsText(varCurrency)});
  return Currency(d);
}

TDateTime Variant::AsDateTime() const {
  // AsDouble would accept "2.5" as a number, so strings are turned away before it is called.
  if (type_ == varString) cast_error(varDate);
  try {
    return TDateTime(AsDouble());
  } catch (const EVariantTypeCastError&) {
    // Thrown again so that the message names Date as the target and not Double.
    cast_error(varDate);
  }
}

bool Variant::AsBoolean() const {
  if (type_ == varString) {
    if (SameText(str_, "True")) return true;
    if (SameText(str_, "False")) return false;
    // Other text counts as a number: "2" is true, "0" is false, and "yes" throws.
    double d = 0;
    if (!TextToFloat(str_, d)) cast_error(varBoolean);
    return d != 0.0;
  }
  double d = 0;
  if (type_ == varEmpty) return false;
  if (!numeric(d)) cast_error(varBoolean);
  return d != 0.0;
}

AnsiString Variant::AsString() const {
  switch (type_) {
    case varEmpty:
      return AnsiString();
    case varString:
      return str_;
    case varBoolean:
      return int_ ? "True" : "False";
    case varSingle:
      // Seven digits suit a single's precision: 0.1f widened to double is 0.10000000149, but
      // prints as 0.1.
      return FloatToStrF(dbl_, ffGeneral, 7, 0);
    case varDouble:
      return FloatToStr(dbl_);
    case varDate:
      return DateTimeToStr(TDateTime(dbl_));
    case varCurrency:
      return CurrToStr(Currency::FromRaw(int_));
    default:
      if (is_integral(type_)) return IntToStr(int_);
      cast_error(varString);
  }
}

// Narrow integer targets pass their own limits to to_integer, so 300 to varByte throws an overflow
// error instead of wrapping to 44.
Variant Variant::AsType(TVarType type) const {
  if (type == type_) return *this;
  switch (type) {
    case varEmpty:
      return Variant();
    case varNull:
      return NullValue();
    case varSmallint:
      return Variant(static_cast<int16_t>(to_integer(INT16_MIN, INT16_MAX, type)));
    case varInteger:
      return Variant(AsInteger());
    case varSingle:
      return Variant(static_cast<float>(AsDouble()));
    case varDouble:
      return Variant(AsDouble());
    case varCurrency:
      return Variant(AsCurrency());
    case varDate:
      return Variant(AsDateTime());
    case varBoolean:
      return Variant(AsBoolean());
    case varShortInt:
      return Variant(static_cast<int8_t>(to_integer(INT8_MIN, INT8_MAX, type)));
    case varByte:
      return Variant(static_cast<uint8_t>(to_integer(0, UINT8_MAX, type)));
    case varWord:
      return Variant(static_cast<uint16_t>(to_integer(0, UINT16_MAX, type)));
    case varLongWord:
      return Variant(static_cast<uint32_t>(to_integer(0, UINT32_MAX, type)));
    case varInt64:
      return Variant(AsInt64());
    case varString:
      return Variant(AsString());
    default:
      cast_error(type);
  }
}

TVariantRelationship VarCompareValue(const Variant& a, const Variant& b) {
  // Must come first, because Null cannot be converted for the comparisons below. It equals only
  // another Null.
  if (a.type_ == varNull || b.type_ == varNull) return a.type_ == b.type_ ? vrEqual : vrNotEqual;
  // Two strings compare as text, so "10" sorts before "9"; Empty counts as an empty string here.
  if (a.type_ == varString && (b.type_ == varString || b.type_ == varEmpty))
    return relation(a.str_.compare(b.type_ == varEmpty ? std::string() : std::string(b.str_)));
  if (b.type_ == varString && a.type_ == varEmpty) return relation(std::string().compare(b.str_));
  if (a.type_ == varEmpty && b.type_ == varEmpty) return vrEqual;
  const bool a_int = is_integral(a.type_) || a.type_ == varEmpty;
  const bool b_int = is_integral(b.type_) || b.type_ == varEmpty;
  // Compared as 64-bit integers, since doubles would make 2^53 and 2^53 + 1 equal. Empty counts as
  // 0 and True as -1.
  if (a_int && b_int) return relation(three_way(a.AsInt64(), b.AsInt64()));
  // A string against a number is read as a number, so "10" is greater than 9, and text that is not
  // numeric throws.
  return relation(three_way(a.AsDouble(), b.AsDouble()));
}

bool operator==(const Variant& a, const Variant& b) { return VarCompareValue(a, b) == vrEqual; }
// Null against any other value is neither equal nor less.
bool operator<(const Variant& a, const Variant& b) { return VarCompareValue(a, b) == vrLessThan; }

TVarType VarType(const Variant& v) { return v.VType(); }
bool VarIsNull(const Variant& v) { return v.IsNull(); }
bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
bool VarIsClear(const Variant& v) { return v.IsNull() || v.IsEmpty(); }
Variant Null() { return Variant::NullValue(); }
Variant Unassigned() { return Variant(); }
// Null needs its own case because AsString throws for it.
AnsiString VarToStr(const Variant& v) { return v.IsNull() ? AnsiString() : v.AsString(); }
Variant VarAsType(const Variant& v, TVarType type) { return v.AsType(type); }

AnsiString VarTypeAsText(TVarType type) {
  switch (type) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varSingle: return "Single";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varBoolean: return "Boolean";
    case varDecimal: return "Decimal";
    case varShortInt: return "ShortInt";
    case varByte: return "Byte";
    case varWord: return "Word";
    case varLongWord: return "LongWord";
    case varInt64: return "Int64";
    case varString: return "String";
    // A type without a name shows its code in hexadecimal, padded to four digits.
    default: return "$" + IntToHex(type, 4);
  }
}
