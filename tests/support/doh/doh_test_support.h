// Helpers shared by the DOH tests: an owning handle and text access.
#pragma once

#include "support/doh/doh.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace doh_test {

struct releaser {
  void operator()(DOH* p) const { doh_delete(p); }
};
// Owns the one reference its creator handed over.
using owned = std::unique_ptr<DOH, releaser>;

inline std::string text(const DOH* p) {
  return std::string(static_cast<const char*>(doh_data(p)), doh_len(p));
}

// Text of an object as doh_str prints it.
inline std::string str(const DOH* p) {
  owned s(doh_str(p));
  return text(s.get());
}

}  // namespace doh_test

// For checks run in a fresh child process (library state from scratch):
// a failed check ends the child with its text on standard error.
#define FRESH_CHECK(cond)                                \
  do {                                                   \
    if (!(cond)) {                                       \
      std::fprintf(stderr, "check failed: %s\n", #cond); \
      std::exit(1);                                      \
    }                                                    \
  } while (0)
