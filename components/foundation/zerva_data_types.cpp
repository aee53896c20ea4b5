/*
 * Translates types and values between data-set fields, the engine's records and Variants. One
 * table, indexed by field type, answers the lookups that start from a field type, while switches
 * and a second table serve the other directions. Timestamps go through a shared epoch offset that
 * is added on the way in and subtracted on the way out. Reading a record value tests for null
 * first and only then converts by scalar type.
 */
#include "components/foundation/zerva_data_types.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"
#include "platform/db/field.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/float_conversion.h"
#include "support/ovt/scalar_desc.h"
#include "support/pvarn/calendar.h"

namespace {

// One row per field type, in the enumeration's order: a new enumerator needs its row at the same
// position, or the lookups return its neighbour's data.
struct type_row {
  TFieldType db_type;
  int engine_type;
  int category;
};

// Indexed by TOLAPFieldType.
constexpr type_row kTypeTable[] = {
    {ftUnknown, ovt::id_null, fc_None},          // oft_None
    {ftString, ovt::id_char, fc_Text},           // oft_String
    {ftBoolean, ovt::id_byte, fc_Text},          // oft_Boolean
    {ftWord, ovt::id_uint16, fc_Numeric},        // oft_Word
    {ftSmallint, ovt::id_int16, fc_Numeric},     // oft_Smallint
    {ftInteger, ovt::id_int32, fc_Numeric},      // oft_Integer
    {ftFloat, ovt::id_double, fc_Numeric},       // oft_Float
    {ftCurrency, ovt::id_double, fc_Numeric},    // oft_Currency
    {ftDateTime, ovt::id_timestamp, fc_DateTime}, // oft_DateTime
    {ftDate, ovt::id_date, fc_Date},             // oft_Date
    {ftTime, ovt::id_time, fc_Time},             // oft_Time
};
constexpr int kTypeCount = sizeof(kTypeTable) / sizeof(kTypeTable[0]);

// The product is 22,118,400,000,000 units.
constexpr int64_t kOneDay = 0x141DD7600000;  // 86,400 s in microseconds << 8
// Both limits are whole days counted from TDateTime 0 and are inclusive. That day is the engine's
// day 109206, so they become engine days -416741 and 416741; at about 9.2176e18 units the result
// stays just inside int64, whose maximum is about 9.2234e18. Widening the range would overflow the
// timestamp.
constexpr int64_t kFirstDay = -525947;
constexpr int64_t kLastDay = 307535;

constexpr double kDoubleNull = 2.2250738585072014e-308;  // the smallest normal double

// Copying the bytes makes the read valid at any alignment, which a dereferenced typed pointer
// would not be.
template <class T>
T load(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T>
void store(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// Date text for the range message; a value no calendar holds as its number.
AnsiString date_text(double value) {
  // This text goes into an error message about a bad date, so a failed date conversion must not
  // replace that error with its own.
  try {
    return DateTimeToStr(TDateTime(value));
  } catch (const EConvertError&) {
    return std::isnan(value) ? AnsiString("NAN") : FloatToStr(value);
  }
}

}  // namespace

TOLAPFieldType OlapFieldType(TFieldType type, bool raise) {
  switch (type) {
    case ftString:
    case ftMemo:
    case ftFmtMemo:
    case ftFixedChar:
    case ftWideString:
      return oft_String;
    case ftSmallint:
      return oft_Smallint;
    case ftInteger:
    case ftAutoInc:
      return oft_Integer;
    case ftWord:
      return oft_Word;
    case ftBoolean:
      return oft_Boolean;
    case ftFloat:
    // Goes to the double type, which holds every integer exactly only up to 2^53.
    case ftLargeint:
      return oft_Float;
    case ftCurrency:
    case ftBCD:
      return oft_Currency;
    case ftDate:
      return oft_Date;
    case ftTime:
      return oft_Time;
    case ftDateTime:
      return oft_DateTime;
    default:
      break;
  }
  if (!raise) return oft_None;
  const TVarRec args[] = {GetEnumName(TypeInfo<TFieldType>(), type), static_cast<int>(type)};
  throw EOLAPFieldError(ERR_FLD_UNSUPPORTED, args, 1);
}

TFieldType DBFieldType(TOLAPFieldType type) {
  const int i = static_cast<int>(type);
  return i >= 0 && i < kTypeCount ? kTypeTable[i].db_type : ftUnknown;
}

int FieldTextSize(TField* field) {
  switch (field->DataType()) {
    case ftString:
      return field->DataSize();
    case ftMemo:
    case ftFmtMemo:
      return 255;
    case ftWideString:
      return field->Size() + 1;
    default:
      return 0;
  }
}

int FieldCategory(TOLAPFieldType type) {
  const int i = static_cast<int>(type);
  return i >= 0 && i < kTypeCount ? kTypeTable[i].category : fc_None;
}

int EngineDataType(TOLAPFieldType type) {
  const int i = static_cast<int>(type);
  return i >= 0 && i < kTypeCount ? kTypeTable[i].engine_type : ovt::id_null;
}

TOLAPFieldType OlapFieldTypeOfEngine(int engine_type) {
  // Entry n - 1 belongs to engine type n: type 5 takes entry 4, oft_Smallint. This is no strict
  // inverse of kTypeTable, since several engine types share a field type and oft_Currency does not
  // occur here, so a currency type sent through EngineDataType does not come back.
  static constexpr TOLAPFieldType kByEngine[] = {
      oft_String, oft_Boolean, oft_Boolean, oft_Word,     oft_Smallint, oft_None,
      oft_Integer, oft_None,   oft_None,    oft_Float,    oft_Float,    oft_None,
      oft_None,    oft_DateTime, oft_Date,  oft_Time,     oft_String,
  };
  return engine_type >= 1 && engine_type <= 17 ? kByEngine[engine_type - 1] : oft_None;
}

int64_t EngineEpochOffset() {
  static const int64_t offset = pvarn::days_from_date(pvarn::date{30, 12, 1899}) * kOneDay;
  return offset;
}

int64_t DateTimeToEngineTimestamp(const TDateTime& value) {
  const double t = value.Val;
  // The finite test comes first because NaN would pass both comparisons. Comparing the floor keeps
  // the whole last day in range: 307535.75 floors to 307535 and is accepted.
  if (!std::isfinite(t) || std::floor(t) < kFirstDay || std::floor(t) > kLastDay) {
    const TVarRec args[] = {date_text(t), date_text(double(kFirstDay)), date_text(double(kLastDay))};
    throw EOLAPConversionError(ERR_C_DATERANGE, args, 2);
  }
  // Adding a half and flooring rounds to the nearest millisecond, halves upward for negative
  // values too. For 1.5 days this gives 129,600,000.
  const auto ms = static_cast<int64_t>(std::floor(t * 86400000.0 + 0.5));
  // The epoch is a whole number of days, so a multiple of 256: adding it
  // before the shift keeps every step within 64 bits.
  return (ms * 1000 + (EngineEpochOffset() >> 8)) * 256;
}

TDateTime EngineTimestampToDateTime(int64_t timestamp) {
  // Both sides are reduced to microseconds before subtracting, so the difference cannot overflow;
  // the low 8 bits are dropped. Noon on day 1 leaves 129,600,000,000, which the next line turns
  // into 129,600,000 ms and then 1.5.
  const int64_t us = (timestamp >> 8) - (EngineEpochOffset() >> 8);
  return TDateTime(std::floor(static_cast<double>(us) * 0.001 + 0.5) / 86400000.0);
}

TDateTime EngineTimeToDateTime(int64_t value) {
  // The remainder drops whole days, and adding the epoch cancels its subtraction in the
  // conversion. A quarter of kOneDay, 6 o'clock, comes out as 0.25.
  return EngineTimestampToDateTime(value % kOneDay + EngineEpochOffset());
}

bool IsEngineNull(int engine_type, const void* value) {
  switch (engine_type) {
    case ovt::id_null:
      return true;
    case ovt::id_uint16:
      // An ordinary 32767 cannot be told from null in a 16-bit column; the 32-bit types lose
      // 2147483647 in the same way.
      return load<uint16_t>(value) == 0x7FFF;
    case ovt::id_int16:
      return load<int16_t>(value) == 0x7FFF;
    case ovt::id_uint32:
      return load<uint32_t>(value) == 0x7FFFFFFF;
    case ovt::id_int32:
      return load<int32_t>(value) == INT_MAX;
    case ovt::id_double: {
      const double d = load<double>(value);
      // NaN equals nothing, itself included, so it needs its own test.
      return d == kDoubleNull || std::isnan(d);
    }
    default:
      return false;
  }
}

bool SetEngineNull(int engine_type, void* value) {
  switch (engine_type) {
    case ovt::id_uint16:
      store<uint16_t>(value, 0x7FFF);
      return true;
    case ovt::id_int16:
      store<int16_t>(value, 0x7FFF);
      return true;
    case ovt::id_uint32:
      store<uint32_t>(value, 0x7FFFFFFF);
      return true;
    case ovt::id_int32:
      store<int32_t>(value, INT_MAX);
      return true;
    case ovt::id_double:
      store<double>(value, kDoubleNull);
      return true;
    default:
      return false;
  }
}

Variant EngineValueToVariant(const ovt::SFieldRep& column, const ovt::StructRef& record) {
  const void* data = record.data();
  // The null map is asked by column index, the sentinel by the bytes at the column's offset;
  // either one alone makes the value null.
  if (record.type().nullmap().test(data, column.index)) return Variant();
  const void* value = static_cast<const char*>(data) + column.offset;
  const int type = column.type.desc()->scalar_id();
  if (IsEngineNull(type, value)) return Variant();
  switch (type) {
    case ovt::id_char:
    case ovt::id_string_ptr:
      return Variant(AnsiString(column.type.desc()->to_string(value, column.type.values())));
    case ovt::id_byte:
      // A byte comes out as a number, even though it is also the engine type of oft_Boolean.
      return Variant(load<uint8_t>(value));
    case ovt::id_int8:
      return Variant(load<int8_t>(value));
    case ovt::id_uint16:
      return Variant(load<uint16_t>(value));
    case ovt::id_int16:
      return Variant(load<int16_t>(value));
    case ovt::id_uint32:
      return Variant(load<uint32_t>(value));
    case ovt::id_int32:
      return Variant(load<int32_t>(value));
    case ovt::id_double:
      return Variant(load<double>(value));
    case ovt::id_timestamp:
    case ovt::id_date:
      return Variant(EngineTimestampToDateTime(load<int64_t>(value)));
    case ovt::id_time:
      return Variant(EngineTimeToDateTime(load<int64_t>(value)));
    default:
      throw EAssertionFailed("Unsupported engine datatype!");
  }
}

namespace {

bool integer_kind(TVarType t) { return t == varDecimal || t == varShortInt || t == varWord || t == varLongWord; }

// Whether the rule of a's type decides; result then holds the answer.
bool compare_by(const Variant& a, const Variant& b, bool& result) {
  const TVarType t = a.VType();
  if (t == varEmpty || t == varNull) {
    // Compares the kinds, not the contents, so Empty and Null differ from each other.
    result = b.VType() == t;
    return true;
  }
  if (integer_kind(t)) {
    result = a.AsInt64() == b.AsInt64();
    return true;
  }
  if (t == varInt64) {
    // Exact only up to 2^53; beyond that, neighbouring Int64 values can compare equal.
    result = a.AsDouble() == b.AsDouble();
    return true;
  }
  return false;
}

}  // namespace

bool VariantsEqual(const Variant& a, const Variant& b) {
  bool result = false;
  // The type of a has priority; b's rule is asked, with the operands exchanged, only when a's type
  // has none. For a string and a varWord, the integer rule of b decides.
  if (compare_by(a, b, result) || compare_by(b, a, result)) return result;
  return a == b;
}

TVarRec VariantToVarRec(const Variant& value, TOLAPFieldType type) {
  switch (type) {
    case oft_None:
    case oft_String:
      return TVarRec(VarToStr(value));
    case oft_Word:
    case oft_Smallint:
    case oft_Integer:
      return TVarRec(value.AsInteger());
    case oft_Float:
      return TVarRec(value.AsDouble());
    case oft_Currency:
    case oft_DateTime:
    case oft_Date:
    case oft_Time:
      // Currency keeps four decimals, so a time of day is carried in steps of 0.0001 day, or 8.64
      // seconds.
      return TVarRec(value.AsCurrency());
    default:
      throw EAssertionFailed("Unknown OLAP field type!");
  }
}
