// The field type of an SQLite result column.
//
// A column taken straight from a table has the type its table declares,
// read by name the way SQLite reads declared types (case-insensitive, the
// length in parentheses kept as the size of text types):
//   INT, INTEGER, MEDIUMINT             ftInteger
//   SMALLINT, INT2, TINYINT             ftSmallint
//   BIGINT, INT8, UNSIGNED BIG INT      ftLargeint
//   BOOL, BOOLEAN                       ftBoolean
//   REAL, FLOAT, DOUBLE [PRECISION]     ftFloat
//   MONEY, CURRENCY                     ftCurrency
//   NUMERIC, DECIMAL                    ftBCD
//   DATE / TIME / DATETIME, TIMESTAMP   ftDate / ftTime / ftDateTime
//   CHAR(n), VARCHAR(n), CHARACTER(n), VARYING CHARACTER(n)   ftString, size n
//   NCHAR(n), NVARCHAR(n), NATIVE CHARACTER(n)                ftWideString, size n
//   TEXT, CLOB, and the text types without a length or with one
//   above 8192 (the longest string field)                     ftMemo
//   BLOB                                ftBlob
// Any other name follows SQLite's affinity rules: containing "INT"
// ftLargeint; "CHAR", "CLOB" or "TEXT" ftMemo; "BLOB" ftBlob; "REAL",
// "FLOA" or "DOUB" ftFloat; anything else ftBCD.
//
// A computed column, or one declared without a type, takes the storage
// class of its first non-null value: integer ftLargeint, real ftFloat, blob
// ftBlob, text (or no such value) ftMemo.
#pragma once

#include "platform/db/field_type.h"

struct TSQLiteColumnType {
  TFieldType Type;
  int Size;  // text types with a length, else 0
};

// REQUIRES: declared is not empty.
TSQLiteColumnType SQLiteDeclaredType(const char* declared);
// storage_class: SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or
// SQLITE_NULL (no value).
TSQLiteColumnType SQLiteComputedType(int storage_class);
