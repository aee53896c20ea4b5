#include "support/pvarn/timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// A timer on a clock the test moves; one tick is half a second.
class ManualTimer : public PBaseTimer {
 public:
  ManualTimer() : PBaseTimer(0.5) {}
  long double now = 0;

 protected:
  long double ticks() const override { return now; }
};

TEST(Timer, AccumulatesIntervalsAndReadsTheRunningOne) {
  ManualTimer t;
  EXPECT_FALSE(t.running());
  EXPECT_EQ(t.seconds(), 0);
  t.stop();  // not running: nothing happens
  EXPECT_EQ(t.seconds(), 0);

  t.now = 10;
  t.start();
  t.now = 14;
  EXPECT_EQ(t.seconds(), 2);  // the running interval counts
  t.now = 20;
  t.stop();
  t.now = 30;
  EXPECT_EQ(t.seconds(), 5);  // stopped: the clock no longer counts
  t.start();
  t.now = 34;
  t.start();  // a restart banks the interval so far
  t.now = 36;
  EXPECT_EQ(t.seconds(), 8);
  EXPECT_TRUE(t.running());
  t.reset();
  EXPECT_FALSE(t.running());
  EXPECT_EQ(t.seconds(), 0);
}

TEST(Timer, CpuTimeAdvancesWithWorkNotWithSleep) {
  PCPUTimer cpu;
  PRealTimer real;
  cpu.start();
  real.start();
  volatile unsigned sink = 0;
  while (cpu.seconds() < 0.05 && real.seconds() < 10)
    for (unsigned i = 0; i < 100000; ++i) sink = sink + i;
  EXPECT_GE(cpu.seconds(), 0.05);

  cpu.reset();
  real.reset();
  cpu.start();
  real.start();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  cpu.stop();
  real.stop();
  EXPECT_GE(real.seconds(), 0.095);
  EXPECT_LT(cpu.seconds(), 0.05);
}

}  // namespace
