#include "components/foundation/stopwatch.h"

#include "platform/classes/component.h"
#include "platform/rtl/call_out.h"
#include "support/pvarn/timer.h"

namespace {

struct stopwatch_state {
  stopwatch_state() {
    cpu.start();
    real.start();
  }
  PCPUTimer cpu;
  PRealTimer real;
  unsigned long sequence[256] = {};  // one per TStopwatchEvent value
  TStopwatchObserver observer;
};

// Made on first use and never destroyed, so guards in static destructors
// still find it.
stopwatch_state& state() {
  static stopwatch_state* s = new stopwatch_state();
  return *s;
}

}  // namespace

TStopwatchObserver RegisterStopwatchObserver(const TStopwatchObserver& observer) {
  TStopwatchObserver previous = state().observer;
  state().observer = observer;
  return previous;
}

TStopwatchGuard::TStopwatchGuard(TStopwatchEvent kind, TComponent* component)
    : component_(component), kind_(kind), sequence_(state().sequence[kind]++) {
  if (report()) {
    cpu_start_ = state().cpu.seconds();
    real_start_ = state().real.seconds();
  } else {
    kind_ = swe_None;
  }
  TCallOutCheckpoint::Ask();
}

TStopwatchGuard::~TStopwatchGuard() {
  if (kind_ == swe_None) return;
  cpu_ = -1.0;
  real_ = -1.0;
  report();
}

void TStopwatchGuard::stop(bool report_it) {
  if (!report_it || kind_ == swe_None) return;
  cpu_ = state().cpu.seconds() - cpu_start_;
  real_ = state().real.seconds() - real_start_;
  report();
  kind_ = swe_None;
  TCallOutCheckpoint::Ask();
}

bool TStopwatchGuard::report() const {
  stopwatch_state& s = state();
  if (!s.observer) return false;
  const bool running = s.cpu.running();
  s.real.stop();
  s.cpu.stop();
  // Resumes the timers however the observer returns.
  struct resume {
    stopwatch_state& s;
    bool running;
    ~resume() {
      if (!running) return;
      s.cpu.start();
      s.real.start();
    }
  } guard{s, running};
  try {
    // The timed operation learns below what the observer freed or closed.
    TQuietCallOuts quiet;
    const TStopwatchObserver observer = s.observer;
    observer(component_, kind_, sequence_, cpu_, real_);
  } catch (...) {  // the timed operation must not fail because of its observer
    return false;
  }
  return true;
}
