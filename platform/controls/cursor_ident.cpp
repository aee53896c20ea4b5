/*
 * Converts cursor numbers to identifiers and back through one table, and builds the property type
 * whose reader uses that table.
 */
#include "platform/controls/cursor_ident.h"

#include <array>

#include "platform/classes/integer_consts.h"

namespace {
const std::array<TIdentMapEntry, 22> kCursors = {{
    {crDefault, "crDefault"},
    {crArrow, "crArrow"},
    {crCross, "crCross"},
    {crIBeam, "crIBeam"},
    {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},
    {crSizeNWSE, "crSizeNWSE"},
    {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},
    {crHourGlass, "crHourGlass"},
    {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},
    {crHSplit, "crHSplit"},
    {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"},
    {crSQLWait, "crSQLWait"},
    {crNo, "crNo"},
    {crAppStart, "crAppStart"},
    {crHelp, "crHelp"},
    {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},
    {crNone, "crNone"},
}};
}  // namespace

bool CursorToIdent(int cursor, AnsiString& ident) {
  return IntToIdent(cursor, ident, kCursors.data(), static_cast<int>(kCursors.size()));
}

bool IdentToCursor(const AnsiString& ident, int& cursor) {
  return IdentToInt(ident, cursor, kCursors.data(), static_cast<int>(kCursors.size()));
}

const TTypeInfo* TCursorTypeInfo() {
  static const TTypeInfo* info = [] {
    // A copy, so that the new name and the identifiers do not attach to the type info shared by
    // plain 16-bit integers. It is static because the registration and the callers keep using its
    // address.
    static TTypeInfo t = *TypeInfo<TCursor>();
    t.Name = "TCursor";
    // The null stands in the place of the number-to-name function, which leaves writers with
    // numbers.
    RegisterIntegerConsts(&t, IdentToCursor, nullptr);
    return &t;
  }();
  return info;
}
