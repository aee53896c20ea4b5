// HTML to plain text: drops the tags and decodes character references.
// Used for the plain text of headers and footers kept as RTF (through
// RtfToHtml). Accepts any text and raises nothing.
#pragma once

#include "platform/rtl/ansi_string.h"

// Tags vanish ("<" to ">"; an unterminated tag drops the rest); "&name;"
// references are decoded by decode_entity, an unterminated one is dropped.
// Everything else, line breaks and spaces included, passes unchanged.
AnsiString html2plaintext(const AnsiString& html);

// The text of one reference, given what stands between "&" and ";":
// "#<decimal>" the character of that code (UTF-8; nothing for 0 or a code
// that is no character), "amp" "&", "lt" "<", "gt" ">", "quot" a double
// quote, "nbsp" a plain space; anything else nothing. Case-sensitive.
AnsiString decode_entity(const AnsiString& name);
