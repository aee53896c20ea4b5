// Message texts of the streams, the filer and the form text converter.
#pragma once

// Defines the texts as inline constexpr pointers, so the header can be included in many sources
// without a separate definition. Texts with %s or %d are format strings: the arguments must match
// the placeholders in number, type and order, so a changed placeholder means changing its callers
// too.
inline constexpr const char* SReadError = "Stream read error";
inline constexpr const char* SWriteError = "Stream write error";
inline constexpr const char* SStreamSetSize = "Stream size cannot be changed";
inline constexpr const char* SInvalidSeekOrigin = "Invalid stream seek origin";
inline constexpr const char* SMemoryStreamError = "Out of memory while expanding memory stream";
// Takes the file name first and the explanation second: "a.txt" and "Access denied" give: Cannot
// create file "a.txt". Access denied.
inline constexpr const char* SFCreateError = "Cannot create file \"%s\". %s";
inline constexpr const char* SFOpenError = "Cannot open file \"%s\". %s";
inline constexpr const char* SResNotFound = "Resource %s not found";
inline constexpr const char* SCantWriteResourceStream = "Can't write to a read-only resource stream";
inline constexpr const char* SInvalidImage = "Invalid stream format";
inline constexpr const char* SInvalidPropertyType = "Invalid property type: %s";
inline constexpr const char* SInvalidBinary = "Invalid binary value";
inline constexpr const char* SShortStringTooLong = "Name '%s...' is longer than 255 bytes";
inline constexpr const char* SInvalidFloatValue = "Invalid floating point value";
inline constexpr const char* SInvalidIdent = "'%s' is not a valid identifier";
inline constexpr const char* SUnknownIdent = "Identifier %s is not valid for this property";
inline constexpr const char* SMethodNotFound = "Method '%s' not found";
inline constexpr const char* SNotACollection = "Property %s is not a collection";
inline constexpr const char* SAncestorNotFound = "Ancestor for '%s' not found";
inline constexpr const char* SNestingTooDeep = "Stream nests objects too deeply";
inline constexpr const char* SParseError = "%s on line %d";
inline constexpr const char* SIdentifierExpected = "Identifier expected";
inline constexpr const char* SStringExpected = "String expected";
inline constexpr const char* SNumberExpected = "Number expected";
inline constexpr const char* SCharExpected = "''%s'' expected";
inline constexpr const char* SSymbolExpected = "%s expected";
inline constexpr const char* SInvalidString = "Invalid string constant";
inline constexpr const char* SInvalidText = "Invalid text form stream";
