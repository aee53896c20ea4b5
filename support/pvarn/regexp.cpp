/*
 * Turns the matcher's C-style calls into the PRegexp handle: compile errors become regexp_error
 * exceptions, and a match is answered as the end of the slots that took part.
 */
#include "support/pvarn/regexp.h"

#include "support/pvarn/wildcard.h"

namespace pvarn {

void rx_throw_error(int code, const char* message, const char* pattern, const char* position) {
  const std::size_t at =
      pattern && position ? static_cast<std::size_t>(position - pattern) : std::string::npos;
  throw regexp_error(message ? message : "<unknown> ", code, pattern ? pattern : "", at);
}

}  // namespace pvarn

PRegexp::PRegexp(const char* pattern) : p_(new pvarn::reg_pattern) {
  pvarn::rx_compile(&p_->program, pattern, pvarn::rx_throw_error);
}

pvarn::reg_match* PRegexp::match(const char* subject, pvarn::reg_match* slots, int count) const {
  if (!slots || count <= 0 || !p_) return slots;
  if (!pvarn::regexec(&p_->program, subject, count, slots)) return slots;
  // With count 4 and only slots 0 and 2 set, last stops at 2 and the answer is slots + 3; slot 1
  // stays unset inside that range.
  int last = count - 1;
  while (slots[last].start == -1) --last;  // slot 0 is always set
  return slots + last + 1;
}

PRegexp PRegexp::from_wildcard(const char* wildcard, bool bang_negation, bool ignore_case) {
  return PRegexp(pvarn::wildcard_to_pattern(wildcard, bang_negation, ignore_case).c_str());
}
