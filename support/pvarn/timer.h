// Accumulating stopwatches over a tick source.
//
// A timer is held by value in the object it times and used on one thread.
// start() begins (or continues) an interval, stop() adds the running interval
// to the accumulated time, reset() stops and clears. seconds() reads the
// accumulated time plus the interval still running, so a running timer can be
// read without stopping it. PCPUTimer counts the process's CPU time (user plus
// system, all threads); PRealTimer counts wall-clock time on a monotonic clock.
#pragma once

class PBaseTimer {
 public:
  virtual ~PBaseTimer() = default;

  void start();
  void stop();
  void reset();
  double seconds() const;
  bool running() const { return running_; }

 protected:
  // `scale` is the seconds of one tick.
  explicit PBaseTimer(double scale) : scale_(scale) {}
  PBaseTimer(const PBaseTimer&) = default;
  PBaseTimer& operator=(const PBaseTimer&) = default;

  // The tick source's current reading.
  virtual long double ticks() const = 0;

 private:
  double scale_;
  long double start_ticks_ = 0;
  double elapsed_ = 0;
  bool running_ = false;
};

class PCPUTimer : public PBaseTimer {
 public:
  PCPUTimer();

 protected:
  long double ticks() const override;
};

class PRealTimer : public PBaseTimer {
 public:
  PRealTimer();

 protected:
  long double ticks() const override;
};
