// Font character sets by name: the identifiers stored forms use for a font's
// Charset ("DEFAULT_CHARSET", "RUSSIAN_CHARSET"), and the property type that
// lets the form reader take them.
#pragma once

#include "platform/classes/type_info.h"

// The type of Charset properties: a byte named "TFontCharset" whose
// identifiers read back (registered on first use). Writers keep writing
// numbers, so files written here stay readable by builds without the names.
const TTypeInfo* TFontCharsetTypeInfo();

bool CharsetToIdent(int charset, AnsiString& ident);
bool IdentToCharset(const AnsiString& ident, int& charset);
