// EDatabaseError, the exception of the data-set layer, and the texts it
// carries. DatabaseError prefixes the message with the name of the
// component that failed, when it has one ("Orders: Field 'x' not found").
#pragma once

#include "platform/rtl/exception.h"

class TComponent;

class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

// Does not return, so a switch default or a non-void function may end with it, as in
// TFieldDef::CreateField.
[[noreturn]] void DatabaseError(const AnsiString& message, const TComponent* component = nullptr);

// TField::read also raises this for a field that belongs to no data set.
inline constexpr const char* SDataSetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr const char* SDataSetOpen = "Cannot perform this operation on an open dataset";
inline constexpr const char* SFieldNotFound = "Field '%s' not found";
inline constexpr const char* SDuplicateFieldName = "Duplicate field name '%s'";
inline constexpr const char* SUnknownFieldType = "Field '%s' is of an unknown type";
// The field name comes first, then the type word handed to AccessError, such as Integer.
inline constexpr const char* SFieldAccessError = "Cannot access field '%s' as type %s";
// Arguments go in the order value, field name, minimum, maximum. Value 12 in field Qty with limits
// 0 and 9 reads "12 is not a valid value for field 'Qty'. The allowed range is 0 to 9".
inline constexpr const char* SFieldRangeError = "%d is not a valid value for field '%s'. The allowed range is %d to %d";
// Here the value precedes the field name; ValueFromVariant appends the conversion's own message in
// parentheses.
inline constexpr const char* SFieldValueError = "'%s' is not a valid value for field '%s'";
inline constexpr const char* SFieldTooLong = "Value of field '%s' is longer than its size %d";
// Takes the number of fields, not the number of values given.
inline constexpr const char* STooManyValues = "Too many values: the dataset has %d fields";
inline constexpr const char* SNoSQLStatement = "No SQL statement available";
inline constexpr const char* SNoDatabaseName = "No database file name given";
inline constexpr const char* SCannotOpenDatabase = "Cannot open database '%s': %s";
inline constexpr const char* SSQLError = "SQL error: %s";
inline constexpr const char* SMultipleStatements = "Only one SQL statement can be opened at a time";
inline constexpr const char* SNoResultSet = "The SQL statement returns no records";
inline constexpr const char* SNoParamValue = "No value for parameter '%s'";
inline constexpr const char* SUnnamedParam = "Parameter %d has no name; use :name parameters";
