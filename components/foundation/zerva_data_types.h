// Where the library's field types, the engine's scalar types and the
// run-time library's values meet: the type table, engine timestamps and
// TDateTime, the engine's null sentinels, engine values as Variants, and
// Variants as format arguments.
//
// Engine timestamps count microseconds shifted left by 8 bits (256,000,000
// units a second) from the engine's day 0, 31 December 1600. TDateTime days
// from -525947 to 307535 (the years 460 to 2741) convert; others do not fit.
//
// Null sentinels by engine type: uint16 and int16 0x7FFF, uint32 0x7FFFFFFF,
// int32 INT_MAX, double the smallest normal number (or any NaN); type 0 is
// always null; every other type has none.
#pragma once

#include <cstdint>

#include "components/foundation/zerva_enums.h"
#include "platform/db/field_type.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/var_rec.h"
#include "platform/rtl/variant.h"
#include "support/ovt/struct_ref.h"

class TField;

// The field type that holds a data-set field type; for a type without one,
// oft_None, or EOLAPFieldError 37 naming the type when raise is set.
TOLAPFieldType OlapFieldType(TFieldType type, bool raise);
// The data-set field type of a field type; ftUnknown outside the enumeration.
TFieldType DBFieldType(TOLAPFieldType type);
// The text buffer a field's value needs: a string field's data size, 255 for
// memos, a wide string's size plus one, 0 for every other type.
int FieldTextSize(TField* field);

// Field categories.
inline constexpr int fc_Text = 0;
inline constexpr int fc_Date = 1;
inline constexpr int fc_Time = 2;
inline constexpr int fc_DateTime = 3;
inline constexpr int fc_Numeric = 4;
inline constexpr int fc_None = 5;

// Category of a field type; 5 outside the enumeration.
int FieldCategory(TOLAPFieldType type);
// Engine scalar type id of a field type; 0 outside the enumeration.
int EngineDataType(TOLAPFieldType type);
// The field type that holds values of an engine type; oft_None when none does.
TOLAPFieldType OlapFieldTypeOfEngine(int engine_type);

// The engine timestamp of TDateTime 0 (30 December 1899, midnight).
int64_t EngineEpochOffset();
// EOLAPConversionError 88 for a date outside the supported range, NaN and
// infinities included. Rounds to whole milliseconds.
int64_t DateTimeToEngineTimestamp(const TDateTime& value);
TDateTime EngineTimestampToDateTime(int64_t timestamp);
// An engine time value (a timestamp within one day) as a time of day.
TDateTime EngineTimeToDateTime(int64_t value);

// Whether value (of engine type engine_type, possibly unaligned) is null.
bool IsEngineNull(int engine_type, const void* value);
// Writes the sentinel and returns true; false (nothing written) for a type
// without one, which the caller then fills with zero bytes.
bool SetEngineNull(int engine_type, void* value);

// The value of column in record: Empty when null (null map or sentinel).
// EAssertionFailed for engine types a Variant cannot carry.
Variant EngineValueToVariant(const ovt::SFieldRep& column, const ovt::StructRef& record);

// The equality used to find a dimension value given as a Variant: Empty and
// Null equal only themselves; the integer kinds compare as integers, Int64
// as doubles; everything else as the run-time library's Variant equality.
bool VariantsEqual(const Variant& a, const Variant& b);

// A format argument for a value of a field type (the argument keeps its own
// copy). EAssertionFailed for oft_Boolean and values outside the enumeration.
TVarRec VariantToVarRec(const Variant& value, TOLAPFieldType type);
