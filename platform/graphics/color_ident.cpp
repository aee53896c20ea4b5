/*
 * Translates colours between numbers and names, with a numeric text form for values that have no
 * name. The string functions and the two property types share one pair of lookup functions over
 * constant tables, so a name means the same in code and in streamed properties. Each property type
 * registers its lookups when it is first asked for.
 */
#include "platform/graphics/color_ident.h"

#include <array>
#include <cstdio>
#include <iterator>

#include "platform/classes/integer_consts.h"
#include "platform/rtl/exception.h"

namespace {
// Each value appears once, so a number maps back to a single name. The size must equal the number
// of entries: a larger one would leave zero-filled entries, whose value is that of clBlack.
const std::array<TIdentMapEntry, 52> kColors = {{
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
}};

// Other names of colours above: read, never written.
const TIdentMapEntry kAliases[] = {
    {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"},
};
}  // namespace

// Searches the main table alone, so 0xC0C0C0 is written as clSilver. The value is not resolved
// first, which lets a system colour keep its own name.
bool ColorToIdent(int color, AnsiString& ident) {
  return IntToIdent(color, ident, kColors.data(), static_cast<int>(kColors.size()));
}

// The aliases are tried after the main table. "clLtGray" reads as 0xC0C0C0 and would be written
// back as clSilver.
bool IdentToColor(const AnsiString& ident, int& color) {
  return IdentToInt(ident, color, kColors.data(), static_cast<int>(kColors.size())) ||
         IdentToInt(ident, color, kAliases, static_cast<int>(std::size(kAliases)));
}

// The initialiser runs once and works on a copy, so the descriptor of plain int keeps its name.
// The copy is static because both the registry and the callers hold its address.
const TTypeInfo* TColorTypeInfo() {
  static const TTypeInfo* info = [] {
    static TTypeInfo t = *TypeInfo<int>();
    t.Name = "TColor";
    RegisterIntegerConsts(&t, IdentToColor, ColorToIdent);
    return &t;
  }();
  return info;
}

// Shares the name "TColor" with the other descriptor but is a separate object, so the registration
// with no value-to-name function affects this type alone.
const TTypeInfo* TColorNumberTypeInfo() {
  static const TTypeInfo* info = [] {
    static TTypeInfo t = *TypeInfo<int>();
    t.Name = "TColor";
    RegisterIntegerConsts(&t, IdentToColor, nullptr);
    return &t;
  }();
  return info;
}

// The unsigned cast gives negative values eight digits as well: an unnamed 0x800000FF becomes
// "$800000FF".
AnsiString ColorToString(TColor color) {
  AnsiString ident;
  if (ColorToIdent(color, ident)) return ident;
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(color));
  return buf;
}

TColor StringToColor(const AnsiString& text) {
  int color = 0;
  if (IdentToColor(text, color)) return color;
  const char* s = text.c_str();
  bool hex = !text.empty() && text[0] == '$';
  if (hex) ++s;
  // An empty string or a lone "$" has to be caught here, since strtoll would consume nothing and
  // the end check below would accept it as 0.
  if (*s == '\0') throw EConvertError("'" + text + "' is not a valid color");
  char* end = nullptr;
  // Parsing in 64 bits admits both the signed and the unsigned spelling of a 32-bit value.
  // "$8000000F" and "-2147483633" both end up as clBtnFace. Numbers too long even for 64 bits are
  // clamped by strtoll and fail the range check.
  long long v = std::strtoll(s, &end, hex ? 16 : 10);
  if (*end != '\0' || v < INT32_MIN || v > static_cast<long long>(UINT32_MAX))
    throw EConvertError("'" + text + "' is not a valid color");
  return static_cast<TColor>(static_cast<uint32_t>(v));
}
