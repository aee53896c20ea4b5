// The OEM code page of text exports: text is UTF-8 in the library; an export
// that asks for the OEM code page writes it in code page 437, one byte per
// character, with its box-drawing characters for borders.
#pragma once

#include "platform/rtl/ansi_string.h"

// The UTF-8 text in code page 437: one byte per character, "?" for a
// character the code page lacks and for each byte of a malformed sequence.
AnsiString ansi_to_oem(const AnsiString& text);

// The number of characters of a UTF-8 text, each byte of a malformed
// sequence counting as one: the byte length of its ansi_to_oem.
int text_length(const AnsiString& text);
