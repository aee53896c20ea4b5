// One way for every component to report bad arguments and wrong states, and
// the translation of engine exceptions into library exceptions.
#pragma once

#include <exception>

#include "platform/rtl/exception.h"

namespace pvarn {
class file_error;
}

// EOLAPValueError 21, "NULL argument passed to a method."
[[noreturn]] void RaiseNullArgument();
// EOLAPValueError 22 with value, parameter and method.
[[noreturn]] void RaiseInvalidArgument(const char* method, const char* parameter,
                                       const char* value);
// Returns when low <= value <= high; otherwise EOLAPOutOfRange id with value.
void CheckRange(int value, int low, int high, int id);
// EOLAPStateError first_id when condition holds, else second_id. Callers pass
// the state that was required, e.g. (active, 64, 65).
[[noreturn]] void RaiseStateError(bool condition, int first_id, int second_id);
// EOLAPValueError 26; the axis is not reported.
[[noreturn]] void RaiseNonGeometricalAxis(int axis = 0);
// EOLAPValueError 27, "Bad argument <text>."
[[noreturn]] void BadArgument(const char* text);

// EFCreateError, EFOpenError, EWriteError or EReadError with the text of
// e, which names the file and the system's reason.
[[noreturn]] void RaiseFileError(const pvarn::file_error& e);

// Throws the library exception for an engine (or any standard) exception:
// known engine codes become their own EOLAP... class and message id, storage
// errors always some EOLAPCubeStorage, a file's error as RaiseFileError
// does, anything else EOLAPEngineError. One that the application's handler
// raised (call_out.h) becomes an Exception that says so, with its text,
// still the application's.
[[noreturn]] void RaiseEngineException(const std::exception& e);

// Runs f; an engine (standard) exception becomes the library's, a library
// exception passes unchanged.
template <class F>
auto engine_call(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const Exception&) {
    throw;
  } catch (const std::exception& e) {
    RaiseEngineException(e);
  }
}
