// Integer constants streamed by name: a type whose integer values have
// identifiers (colours, status codes) registers its two converters, and the
// form reader and writer use them for properties of that type.
#pragma once

#include <functional>

#include "platform/classes/type_info.h"

using TIdentToInt = std::function<bool(const AnsiString& ident, int& value)>;
using TIntToIdent = std::function<bool(int value, AnsiString& ident)>;

struct TIdentMapEntry {
  int Value;
  const char* Name;
};

// Looks ident up in map (case-insensitive); false when absent.
bool IdentToInt(const AnsiString& ident, int& value, const TIdentMapEntry* map, int count);
// Looks value up in map; false when absent.
bool IntToIdent(int value, AnsiString& ident, const TIdentMapEntry* map, int count);

// A later registration for the same type is found first.
void RegisterIntegerConsts(const TTypeInfo* type, TIdentToInt ident_to_int, TIntToIdent int_to_ident);
// The converters registered for type, or empty ones.
TIdentToInt FindIdentToInt(const TTypeInfo* type);
TIntToIdent FindIntToIdent(const TTypeInfo* type);
