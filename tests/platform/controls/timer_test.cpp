/*
 * Checks window and thread timers against a clock that the tests move with
 * headless::advance_clock, so none has to wait. An advance delivers the ticks that fall due on the
 * way, in order of time, and a tick carries its own due time and not the time at which the advance
 * ends.
 */
#include <gtest/gtest.h>

#include "headless_fixture.h"

namespace {

using TimerTest = HeadlessTest;

// Global because a plain timer procedure has no place for a pointer to the test; the test clears
// it first.
std::vector<DWORD> thread_ticks;
void on_thread_timer(HWND, UINT msg, UINT_PTR, DWORD time) {
  if (msg == WM_TIMER) thread_ticks.push_back(time);
}

TEST_F(TimerTest, AWindowTimerFiresOnlyAsTheTestClockAdvances) {
  std::vector<std::pair<UINT_PTR, DWORD>> ticks;
  TWndMethod own = form->WindowProc();
  form->SetWindowProc([&](TMessage& m) {
    if (m.Msg == WM_TIMER) ticks.emplace_back(m.WParam, GetMessageTime());
    own(m);
  });
  const DWORD t0 = headless::clock();
  EXPECT_EQ(SetTimer(form->Handle(), 7, 60, nullptr), 7u);
  headless::advance_clock(59);
  EXPECT_TRUE(ticks.empty());
  headless::advance_clock(1);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_EQ(ticks[0], std::make_pair(UINT_PTR{7}, t0 + 60));
  headless::advance_clock(130);  // due at 120 and 180
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_EQ(ticks[2].second, t0 + 180);
  EXPECT_EQ(headless::clock(), t0 + 190);

  SetTimer(form->Handle(), 7, 100, nullptr);  // restarting moves the next tick
  // Restarted at 190, the timer is next due at 290, and this reaches 289.
  headless::advance_clock(99);
  EXPECT_EQ(ticks.size(), 3u);
  EXPECT_TRUE(KillTimer(form->Handle(), 7));
  headless::advance_clock(1000);
  EXPECT_EQ(ticks.size(), 3u);
  EXPECT_FALSE(KillTimer(form->Handle(), 7));
}

TEST_F(TimerTest, ThreadTimersGetFreshIdsAndCallTheirProcedure) {
  thread_ticks.clear();
  const DWORD t0 = headless::clock();
  UINT_PTR first = SetTimer(nullptr, 0, 200, on_thread_timer);
  UINT_PTR second = SetTimer(nullptr, 0, 50, on_thread_timer);
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
  // Ended before its first tick at 50, so only the other timer's ticks are left.
  KillTimer(nullptr, second);
  headless::advance_clock(450);
  EXPECT_EQ(thread_ticks, (std::vector<DWORD>{t0 + 200, t0 + 400}));
  KillTimer(nullptr, first);
  EXPECT_EQ(SetTimer(NewWindowHandle(), 1, 10, nullptr), 0u);
}

TEST_F(TimerTest, PostedMessagesAreDeliveredBeforeATimerThatFallsDueLater) {
  std::vector<UINT> order;
  TWndMethod own = form->WindowProc();
  form->SetWindowProc([&](TMessage& m) {
    if (m.Msg == WM_TIMER || m.Msg == WM_USER) order.push_back(m.Msg);
    // Posted once, from the tick at 10, it must arrive before the tick at 20 though one advance
    // covers both.
    if (m.Msg == WM_TIMER && order.size() == 1) PostMessage(form->Handle(), WM_USER, 0, 0);
    own(m);
  });
  SetTimer(form->Handle(), 1, 10, nullptr);
  headless::advance_clock(20);
  EXPECT_EQ(order, (std::vector<UINT>{WM_TIMER, WM_USER, WM_TIMER}));
}

}  // namespace
