// UTF-16 code units and UTF-8 bytes, as wide-string values travel in form
// streams (vaWString) while strings live in memory as UTF-8.
#pragma once

#include <string>

#include "platform/rtl/ansi_string.h"

// An unpaired surrogate becomes U+FFFD.
AnsiString Utf16ToUtf8(const std::u16string& units);
// An invalid byte sequence becomes U+FFFD per byte.
std::u16string Utf8ToUtf16(const AnsiString& text);
