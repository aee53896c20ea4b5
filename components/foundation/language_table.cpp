// The languages the catalogue knows: primary language ids (Win32 numbering)
// and their two-letter codes.
#include "components/foundation/message_catalogue.h"

namespace Zervacube {

namespace {

struct Language {
  int id;
  const char* code;
};

constexpr Language kLanguages[] = {
    {0, ""},    {28, "SQ"}, {1, "AR"},  {2, "BG"},  {3, "CA"},  {4, "ZH"},  {5, "CS"},  {6, "DA"},
    {19, "NL"}, {9, "EN"},  {37, "ET"}, {11, "FI"}, {12, "FR"}, {7, "DE"},  {8, "EL"},  {13, "HE"},
    {14, "HU"}, {15, "IS"}, {16, "IT"}, {17, "JA"}, {18, "KO"}, {38, "LV"}, {39, "LT"}, {20, "NO"},
    {21, "PL"}, {22, "PT"}, {24, "RO"}, {25, "RU"}, {26, "SR"}, {27, "SK"}, {36, "SL"}, {10, "ES"},
    {29, "SW"}, {30, "TH"}, {31, "TR"}, {34, "UK"}, {32, "UR"}};

}  // namespace

AnsiString GetLangName(unsigned locale) {
  // The low ten bits hold the primary language and the rest the regional variant, so 0x0409 and
  // 0x0809 both give 9, "EN".
  const int primary = static_cast<int>(locale & 0x3FF);
  for (const Language& language : kLanguages)
    if (language.id == primary) return language.code;
  return "";
}

// Case does not matter: "en" and "EN" both give 9. The answer 0 stands for an empty code as well
// as one the table lacks, so callers cannot tell these apart.
int GetLangId(const AnsiString& code) {
  if (code.empty()) return 0;
  for (const Language& language : kLanguages)
    if (SameText(code, language.code)) return language.id;
  return 0;
}

}  // namespace Zervacube
