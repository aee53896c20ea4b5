// WideString: a UTF-16 string, as wide string values of stored forms hold,
// and its conversions to and from AnsiString (UTF-8 in this process).
#pragma once

#include <string>

#include "platform/rtl/ansi_string.h"

using WideString = std::u16string;

// Unpaired surrogates become U+FFFD.
AnsiString UTF8Encode(const WideString& s);
// Malformed UTF-8 sequences become U+FFFD, one per byte.
WideString UTF8Decode(const AnsiString& s);
