/*
 * Reads integers from a bounded character range without needing a terminating zero, moving the
 * caller's position past what was read.
 */
#include "support/ovt/text_scan.h"

namespace ovt::detail {

void skip_spaces(scan_input& in) {
  while (in.pos < in.end && (*in.pos == ' ' || (*in.pos >= '\t' && *in.pos <= '\r'))) ++in.pos;
}

bool scan_integer(scan_input& in, int width, bool& negative, uint64_t& magnitude, bool& overflow) {
  const char* p = in.pos;
  const char* end = in.end - p > width ? p + width : in.end;
  negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == end || *p < '0' || *p > '9') return false;
  magnitude = 0;
  overflow = false;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    const unsigned digit = static_cast<unsigned>(*p - '0');
    // Tests before multiplying, so wrap-around is caught; later digits are still consumed, and
    // magnitude then holds only the wrapped value.
    if (magnitude > (UINT64_MAX - digit) / 10) overflow = true;
    magnitude = magnitude * 10 + digit;
  }
  in.pos = p;
  return true;
}

}  // namespace ovt::detail
