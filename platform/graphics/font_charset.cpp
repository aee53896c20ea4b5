/*
 * Translates between character set numbers and their identifiers through one table, and supplies
 * the property type that accepts those identifiers.
 */
#include "platform/graphics/font_charset.h"

#include <array>

#include "platform/classes/integer_consts.h"

namespace {
const std::array<TIdentMapEntry, 19> kCharsets = {{
    {0, "ANSI_CHARSET"},
    {1, "DEFAULT_CHARSET"},
    {2, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"},
    {128, "SHIFTJIS_CHARSET"},
    {129, "HANGEUL_CHARSET"},
    {130, "JOHAB_CHARSET"},
    {134, "GB2312_CHARSET"},
    {136, "CHINESEBIG5_CHARSET"},
    {161, "GREEK_CHARSET"},
    {162, "TURKISH_CHARSET"},
    {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},
    {178, "ARABIC_CHARSET"},
    {186, "BALTIC_CHARSET"},
    {204, "RUSSIAN_CHARSET"},
    {222, "THAI_CHARSET"},
    {238, "EASTEUROPE_CHARSET"},
    {255, "OEM_CHARSET"},
}};
}  // namespace

bool CharsetToIdent(int charset, AnsiString& ident) {
  return IntToIdent(charset, ident, kCharsets.data(), static_cast<int>(kCharsets.size()));
}

bool IdentToCharset(const AnsiString& ident, int& charset) {
  return IdentToInt(ident, charset, kCharsets.data(), static_cast<int>(kCharsets.size()));
}

const TTypeInfo* TFontCharsetTypeInfo() {
  static const TTypeInfo* info = [] {
    // Works on a copy of the byte type, so the new name does not reach plain uint8_t properties.
    // It is static because the registration and the callers hold its address.
    static TTypeInfo t = *TypeInfo<uint8_t>();
    t.Name = "TFontCharset";
    // The null in place of CharsetToIdent is what leaves the values written as numbers.
    RegisterIntegerConsts(&t, IdentToCharset, nullptr);
    return &t;
  }();
  return info;
}
