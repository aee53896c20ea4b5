// The calling thread's locale id (a Win32 LCID: primary language in the low
// 10 bits, sub-language above). A thread starts with the locale of the
// environment (LC_ALL, LC_MESSAGES, then LANG; "de_AT.UTF-8" gives German),
// or US English when none names a known language; SetThreadLocale changes it
// for the calling thread only.
#pragma once

#include <cstdint>

using LCID = uint32_t;

LCID GetThreadLocale();
void SetThreadLocale(LCID locale);
