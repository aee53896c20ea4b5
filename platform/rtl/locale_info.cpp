/*
 * Answers setting queries from one map for the whole process, built on first use and never freed.
 * The headless functions write to that same map, so a changed value lasts until reset_locale_info.
 */
#include "platform/rtl/locale_info.h"

#include <cstring>
#include <map>

namespace {

std::map<LCTYPE, AnsiString>& table() {
  static auto* t =
      new std::map<LCTYPE, AnsiString>{{LOCALE_SDECIMAL, "."}, {LOCALE_STHOUSAND, ","}};
  return *t;
}

}  // namespace

int GetLocaleInfoA(LCID, LCTYPE type, char* buffer, int size) {
  auto it = table().find(type);
  if (it == table().end() || size < 0) return 0;
  // The count includes the terminating zero, so "." needs 2.
  const int needed = static_cast<int>(it->second.size()) + 1;
  if (size == 0) return needed;
  if (!buffer || size < needed) return 0;
  std::memcpy(buffer, it->second.c_str(), static_cast<size_t>(needed));
  return needed;
}

namespace headless {

void set_locale_info(LCTYPE type, const AnsiString& value) {
  table()[type] = value;
}

void reset_locale_info() {
  table() = {{LOCALE_SDECIMAL, "."}, {LOCALE_STHOUSAND, ","}};
}

}  // namespace headless
