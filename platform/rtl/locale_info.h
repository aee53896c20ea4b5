// The user locale's settings as GetLocaleInfoA answers them, headless: a
// table that tests can change (defaults: "," between thousands, "." before
// decimals). Main thread only.
#pragma once

#include <cstdint>

#include "platform/rtl/ansi_string.h"

using LCID = uint32_t;
using LCTYPE = uint32_t;

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr LCTYPE LOCALE_SDECIMAL = 0x0000000E;
inline constexpr LCTYPE LOCALE_STHOUSAND = 0x0000000F;

// Copies the value with its terminating zero into buffer and answers the
// characters copied; with size 0, answers the size needed. 0 for an unknown
// setting or a buffer that is too small.
int GetLocaleInfoA(LCID locale, LCTYPE type, char* buffer, int size);

namespace headless {

void set_locale_info(LCTYPE type, const AnsiString& value);
void reset_locale_info();

}  // namespace headless
