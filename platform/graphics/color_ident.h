// TColor by name: the identifiers stored forms use for colours ("clRed",
// "clBtnFace"), and the property type that makes the form reader and writer
// use them.
#pragma once

#include "platform/classes/type_info.h"
#include "platform/graphics/color.h"

// The type of Color properties: an integer named "TColor" whose values
// stream as identifiers where they have one (registered on first use).
const TTypeInfo* TColorTypeInfo();
// The same for colour properties whose stored forms here have always held
// numbers: identifiers read back, values are still written as numbers, so
// files written here stay readable by builds without the names.
const TTypeInfo* TColorNumberTypeInfo();

bool ColorToIdent(int color, AnsiString& ident);
bool IdentToColor(const AnsiString& ident, int& color);
// The identifier, else "$00BBGGRR" (eight hexadecimal digits).
AnsiString ColorToString(TColor color);
// An identifier or an integer ("$" hexadecimal or decimal); EConvertError otherwise.
TColor StringToColor(const AnsiString& text);
