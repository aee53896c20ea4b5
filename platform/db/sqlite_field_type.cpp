/*
 * Maps SQLite column types to field types. A declared type is put in upper case and its name,
 * without the part in parentheses, is looked up in a table; only if that finds nothing is the text
 * searched for fragments, in an order that settles names holding several of them. Columns without
 * a declared type are mapped by storage class alone.
 */
#include "platform/db/sqlite_field_type.h"

#include <sqlite3.h>

#include <cstdlib>

namespace {

constexpr long kMaxStringSize = 8192;

struct Name {
  const char* name;
  TFieldType type;
  bool sized;  // takes a length as its size
};

// Names must be in upper case, because they are compared exactly with the upper-cased declaration.
constexpr Name kNames[] = {
    {"INT", ftInteger, false},       {"INTEGER", ftInteger, false},        {"MEDIUMINT", ftInteger, false},
    {"SMALLINT", ftSmallint, false}, {"INT2", ftSmallint, false},          {"TINYINT", ftSmallint, false},
    {"BIGINT", ftLargeint, false},   {"INT8", ftLargeint, false},          {"UNSIGNED BIG INT", ftLargeint, false},
    {"BOOL", ftBoolean, false},      {"BOOLEAN", ftBoolean, false},        {"REAL", ftFloat, false},
    {"FLOAT", ftFloat, false},       {"DOUBLE", ftFloat, false},           {"DOUBLE PRECISION", ftFloat, false},
    {"MONEY", ftCurrency, false},    {"CURRENCY", ftCurrency, false},      {"NUMERIC", ftBCD, false},
    {"DECIMAL", ftBCD, false},       {"DATE", ftDate, false},              {"TIME", ftTime, false},
    {"DATETIME", ftDateTime, false}, {"TIMESTAMP", ftDateTime, false},     {"CHAR", ftString, true},
    {"VARCHAR", ftString, true},     {"CHARACTER", ftString, true},        {"VARYING CHARACTER", ftString, true},
    {"NCHAR", ftWideString, true},   {"NVARCHAR", ftWideString, true},     {"NATIVE CHARACTER", ftWideString, true},
    {"TEXT", ftMemo, false},         {"CLOB", ftMemo, false},              {"BLOB", ftBlob, false},
};

}  // namespace

TSQLiteColumnType SQLiteDeclaredType(const char* declared) {
  AnsiString text = AnsiString(declared).Trim().UpperCase();
  AnsiString base = text;
  int size = 0;
  size_t open = text.find('(');
  if (open != AnsiString::npos) {
    base = AnsiString(text.substr(0, open)).Trim();
    char* end = nullptr;
    // Reading stops at the first character that is no digit. A missing, zero, negative or too
    // large number leaves size at 0, as does one that overflows, for which strtol gives LONG_MAX
    // or LONG_MIN.
    long n = std::strtol(text.c_str() + open + 1, &end, 10);
    if (n > 0 && n <= kMaxStringSize) size = static_cast<int>(n);
  }
  for (const Name& name : kNames) {
    if (base != name.name) continue;
    if (!name.sized) return {name.type, 0};
    // VARCHAR(20) becomes a string of size 20, while VARCHAR, VARCHAR(0) and VARCHAR(9000) all
    // become memos.
    if (size > 0) return {name.type, size};
    return {ftMemo, 0};
  }
  // The order of these tests decides: "CHARINT" is an integer because "INT" is looked for first,
  // and so is "POINT".
  if (text.Pos("INT")) return {ftLargeint, 0};
  if (text.Pos("CHAR") || text.Pos("CLOB") || text.Pos("TEXT")) return {ftMemo, 0};
  if (text.Pos("BLOB")) return {ftBlob, 0};
  if (text.Pos("REAL") || text.Pos("FLOA") || text.Pos("DOUB")) return {ftFloat, 0};
  return {ftBCD, 0};
}

TSQLiteColumnType SQLiteComputedType(int storage_class) {
  switch (storage_class) {
    case SQLITE_INTEGER: return {ftLargeint, 0};
    case SQLITE_FLOAT: return {ftFloat, 0};
    case SQLITE_BLOB: return {ftBlob, 0};
    default: return {ftMemo, 0};
  }
}
