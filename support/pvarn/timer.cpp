/*
 * Adds up the seconds of started intervals, reading the clock through the ticks() of the derived
 * class.
 */
#include "support/pvarn/timer.h"

#include <time.h>

namespace {

// Ticks are nanoseconds of the clock.
constexpr double kNanosecond = 1e-9;

long double read_clock(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<long double>(now.tv_sec) * 1e9L + now.tv_nsec;
}

}  // namespace

void PBaseTimer::start() {
  const long double now = ticks();
  // A start while running banks the interval so far; one reading ends it and begins the next, so
  // no time is lost or counted twice.
  if (running_) elapsed_ += static_cast<double>((now - start_ticks_) * scale_);
  start_ticks_ = now;
  running_ = true;
}

void PBaseTimer::stop() {
  if (running_) elapsed_ += static_cast<double>((ticks() - start_ticks_) * scale_);
  running_ = false;
}

void PBaseTimer::reset() {
  // Stopping comes first, because it adds the running interval to the total that is then cleared.
  stop();
  elapsed_ = 0;
}

double PBaseTimer::seconds() const {
  if (!running_) return elapsed_;
  return elapsed_ + static_cast<double>((ticks() - start_ticks_) * scale_);
}

PCPUTimer::PCPUTimer() : PBaseTimer(kNanosecond) {}

long double PCPUTimer::ticks() const { return read_clock(CLOCK_PROCESS_CPUTIME_ID); }

PRealTimer::PRealTimer() : PBaseTimer(kNanosecond) {}

long double PRealTimer::ticks() const { return read_clock(CLOCK_MONOTONIC); }
