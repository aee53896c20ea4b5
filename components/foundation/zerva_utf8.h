// Reading string values from form streams, whatever string tag they carry.
//
// The reader stays the caller's; only the one value is consumed.
#pragma once

#include "platform/classes/reader.h"
#include "platform/rtl/ansi_string.h"

// The next value of reader as an 8-bit string: a short or long string as it
// is, a wide or UTF-8 string converted to the 8-bit code page (UTF-8 here).
// Any other value raises EReadError ("Invalid property value") and is left
// unread.
AnsiString ReadStringValue(TReader* reader);
