// Cursors by name: the identifiers stored forms use for Cursor and
// DragCursor ("crHandPoint", "crDrag"), and the property type that lets the
// form reader take them.
#pragma once

#include "platform/classes/type_info.h"
#include "platform/controls/cursor.h"

// The type of cursor properties: a 16-bit integer named "TCursor" whose
// identifiers read back (registered on first use). Writers keep writing
// numbers, so files written here stay readable by builds without the names.
const TTypeInfo* TCursorTypeInfo();

bool CursorToIdent(int cursor, AnsiString& ident);
bool IdentToCursor(const AnsiString& ident, int& cursor);
