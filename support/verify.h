// Internal invariant checks that stay in every build.
//
// verify(cond) reports "Verify failed: <cond>, file <file>, line <line>" on
// standard error and aborts when cond is false.
#pragma once

namespace pvarn {
[[noreturn]] void verify_failed(const char* condition, const char* file, int line);
}

#define verify(cond) \
  ((cond) ? static_cast<void>(0) : ::pvarn::verify_failed(#cond, __FILE__, __LINE__))
