// Scanning of numbers in field text, as the C scanf conversions read them but
// independent of the locale: leading white space is skipped, then at most
// "width" characters form the number. Internal to the type library.
#pragma once

#include <cstdint>

namespace ovt::detail {

struct scan_input {
  const char* pos;
  const char* end;
};

// Skips blanks, tabs and line breaks.
void skip_spaces(scan_input& in);

// An optional sign and at least one decimal digit, at most width characters.
// False (nothing consumed) when no digit follows. A magnitude beyond 64 bits
// sets overflow.
bool scan_integer(scan_input& in, int width, bool& negative, uint64_t& magnitude, bool& overflow);

}  // namespace ovt::detail
