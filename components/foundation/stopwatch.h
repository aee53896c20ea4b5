// The stopwatch: components time their long operations in process CPU time
// and wall-clock time and report both to one observer that the application
// installs; without an observer nothing is measured.
//
// For each timed operation the observer gets a first call with both times
// -1.0, then either the measured seconds or, when the operation was left by
// an exception, a second call with -1.0; both under the same kind and
// sequence number. The observer's own time is not counted, and its
// exceptions never reach the timed operation (one raised on the first call
// disarms the guard). Sequence numbers count per kind, observed or not.
// Either call is a call out: after it, the operation that timed itself asks
// whether what it serves is still there (call_out.h), and may end there.
// Main thread only; the state is process-wide, made on first use.
#pragma once

#include <cstdint>

#include "platform/rtl/closure.h"

class TObject;
class TComponent;

// The kinds of timed operations; 0 marks a disarmed guard.
enum TStopwatchEvent : uint8_t {
  swe_None,
  swe_ReadSource,     // reading the source data set into the engine
  swe_BuildCube,      // building the engine cube of a cube component
  swe_LoadCube,       // loading a container's cube from a stream
  swe_SaveCube,       // saving a container's cube to a stream
  swe_ActivateSlice,  // fact set and engine slice of a slice
  swe_PermuteSlice,   // recomputing a slice's permutation
  swe_FilterSlice,    // filtering a slice's dimension
  swe_SortView,       // sorting a view by a fact
};

using TStopwatchObserver =
    TClosure<void(TObject* sender, TStopwatchEvent kind, unsigned long sequence, double cpu_seconds,
                  double real_seconds)>;

// Installs observer (an empty one removes it); returns the one installed before.
TStopwatchObserver RegisterStopwatchObserver(const TStopwatchObserver& observer);

class TStopwatchGuard {
 public:
  // Starts timing kind for component (which may be null).
  TStopwatchGuard(TStopwatchEvent kind, TComponent* component);
  TStopwatchGuard(const TStopwatchGuard&) = delete;
  TStopwatchGuard& operator=(const TStopwatchGuard&) = delete;
  // Reports an aborted operation when stop(true) did not run.
  ~TStopwatchGuard();

  // Ends timing and reports the measured times; with report false, nothing.
  void stop(bool report = true);

 private:
  bool report() const;

  TComponent* component_;
  TStopwatchEvent kind_;
  unsigned long sequence_;
  double cpu_ = -1.0;
  double real_ = -1.0;
  double cpu_start_ = 0.0;
  double real_start_ = 0.0;
};
