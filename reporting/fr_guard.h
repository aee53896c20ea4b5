// Counted use of the report engine's global state (frGlobals). The package
// frees the engine's global object when it starts; from then on it exists
// only while a report is built: init_fastreport makes it for the first
// user and deinit_fastreport frees it after the last. fr_guard_t brackets a
// build so that the state is released also when an exception leaves it.
// Main thread only.
#pragma once

#include "platform/rtl/call_out.h"

namespace ZervaReporting {

// First user: creates the global object when the engine has none.
void init_fastreport();
// Last user gone: frees the global object (release_fastreport_globals). An
// end without a matching start leaves the count at 0.
void deinit_fastreport();
// The number of users counted now.
int fastreport_users();

// The guard steps: checks that the engine's global object is exactly the
// engine's own class and frees it. An object of another class (one that an
// application made itself) raises Exception with the guard's text and
// stays.
void release_fastreport_globals();

class fr_guard_t {
 public:
  fr_guard_t() { init_fastreport(); }
  ~fr_guard_t() {
    const TInDestructor in_destructor;
    deinit_fastreport();
  }
  fr_guard_t(const fr_guard_t&) = delete;
  fr_guard_t& operator=(const fr_guard_t&) = delete;
};

}  // namespace ZervaReporting
