// The error code a call raises, for tests that check which library error a
// bad input or call gives.
#pragma once

#include "components/foundation/zerva_exceptions.h"

namespace error_code {

// The error code of the library exception f raises, or 0.
template <class F>
int error_of(F&& f) {
  try {
    f();
  } catch (const OLAPException& e) {
    return e.ErrorCode;
  }
  return 0;
}

}  // namespace error_code
