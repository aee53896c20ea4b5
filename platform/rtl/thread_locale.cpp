/*
 * Gives each thread its own locale id, worked out from the environment when first asked for and
 * then kept. Setting a locale before the first query means the environment is not read for that
 * thread.
 */
#include "platform/rtl/thread_locale.h"

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

constexpr LCID kSubLangDefault = 1;
// (1 << 10) | 9 is 1033, or 0x0409.
constexpr LCID kEnglishUs = (kSubLangDefault << 10) | 9;

// ISO 639-1 code -> Win32 primary language id.
struct LanguageRow {
  const char* code;
  LCID primary;
};
constexpr LanguageRow kLanguages[] = {
    {"sq", 28}, {"ar", 1},  {"bg", 2},  {"ca", 3},  {"zh", 4},  {"cs", 5},  {"da", 6},  {"nl", 19},
    {"en", 9},  {"et", 37}, {"fi", 11}, {"fr", 12}, {"de", 7},  {"el", 8},  {"he", 13}, {"hu", 14},
    {"is", 15}, {"it", 16}, {"ja", 17}, {"ko", 18}, {"lv", 38}, {"lt", 39}, {"nb", 20}, {"nn", 20},
    {"no", 20}, {"pl", 21}, {"pt", 22}, {"ro", 24}, {"ru", 25}, {"sr", 26}, {"sk", 27}, {"sl", 36},
    {"es", 10}, {"sv", 29}, {"th", 30}, {"tr", 31}, {"uk", 34}, {"ur", 32},
};

LCID locale_of_environment() {
  const char* value = nullptr;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    value = std::getenv(name);
    // The first variable that is not empty decides: LC_ALL=C gives US English even when LANG names
    // German.
    if (value && *value) break;
  }
  if (!value || std::strlen(value) < 2) return kEnglishUs;
  // Setting bit 0x20 turns ASCII capitals into small letters, so "DE" matches "de".
  const char code[3] = {static_cast<char>(value[0] | 0x20), static_cast<char>(value[1] | 0x20), 0};
  // The language must be exactly two letters, so "deu" falls back to US English.
  if (value[2] != 0 && value[2] != '_' && value[2] != '.' && value[2] != '@') return kEnglishUs;
  for (const LanguageRow& row : kLanguages)
    if (std::strcmp(row.code, code) == 0) return (kSubLangDefault << 10) | row.primary;
  return kEnglishUs;
}

thread_local std::optional<LCID> current;

}  // namespace

LCID GetThreadLocale() {
  if (!current) current = locale_of_environment();
  return *current;
}

void SetThreadLocale(LCID locale) { current = locale; }
