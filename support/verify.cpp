/*
 * Ends the process on a broken invariant, flushing the report first because abort may not.
 */
#include "support/verify.h"

#include <cstdio>
#include <cstdlib>

namespace pvarn {

void verify_failed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "Verify failed: %s, file %s, line %d\n", condition, file, line);
  std::fflush(stderr);
  std::abort();
}

}  // namespace pvarn
