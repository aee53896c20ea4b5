// The support library's own printf-style formatter.
//
// One engine walks a format string and writes into a caller's buffer, asking a
// flush callback for room when the buffer is full. Float text comes from the
// library's own digit generator and always uses "." whatever the C locale.
// Integer conversions (%d %i %u %o %x %X %c) take an int whatever the length
// modifier (l, h, L, I64 are accepted and change nothing); %pp takes a pointer;
// e, f and g take a double. The engine keeps no state: any thread may call it.
// Formats are the library's own texts, never user data: the arguments cannot
// be checked against them.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace pvarn {

// Output window of the engine. The caller owns the memory.
struct ap_vformatter_buff {
  char* curpos;  // where the next character goes
  char* endpos;  // never written without first calling the flush callback
};

// Called when the window is full. 0: room was made (both positions may have
// moved); anything else: stop formatting.
using formatter_flush = int (*)(ap_vformatter_buff*);

// Writes the text of `format` through `buffer`. Returns the number of
// characters produced, or -1 when the callback said stop. Writes no NUL; on
// return buffer->curpos stands after the last character written.
int format_engine(formatter_flush flush, ap_vformatter_buff* buffer, const char* format,
                  va_list args);

// Formats into buffer[0, length). Always NUL-terminated when length > 0.
// Returns the text length when it fitted (at most length - 1), length when the
// text was cut, 0 when length is 0 (nothing is written then).
int snprintf(char* buffer, std::size_t length, const char* format, ...);
int vsnprintf(char* buffer, std::size_t length, const char* format, va_list args);

// Formats into a new string. Throws std::length_error for a text longer than
// a string can hold.
std::string strprintf(const char* format, ...);
std::string vstrprintf(const char* format, va_list args);

}  // namespace pvarn

// printf-style formatting into a string for the storage layer: the same engine,
// so "%f" gives six decimals with "." in every locale.
std::string FormatString(const char* format, ...);
