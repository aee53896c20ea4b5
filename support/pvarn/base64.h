// Decoding of base64 text (the standard alphabet: A-Z, a-z, 0-9, "+", "/").
//
// Used for stored form data and message packs. Decoding never fails: foreign
// characters (line breaks, bytes from 0x80 on) are skipped.
#pragma once

#include <cstddef>

namespace pvarn {

// Decodes `length` characters of `text` into a new zero-filled buffer of
// ((length + 3) / 4) * 3 bytes (at least one) that the caller releases with
// free(). Stores the number of decoded bytes in *count when count is not null.
// An "=" after the third character of a group of four ends the data; any
// other "=" is skipped. Bits left over at the end are dropped.
// Throws std::bad_alloc when the buffer cannot be allocated.
unsigned char* base64_decode(const char* text, std::size_t length, std::size_t* count);

}  // namespace pvarn
