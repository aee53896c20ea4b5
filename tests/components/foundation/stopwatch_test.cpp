/*
 * Drives two scope-bound helpers: a guard that reports the start and end of a timed operation to
 * one registered observer, and a wait object that tells a handler when a lengthy action begins and
 * ends. The guard fixture installs an observer that appends its calls to a vector, and the tests
 * read the start and end reports back from there. The wait tests either pass a handler of their
 * own or pass null, in which case the effect shows in a nesting count shared by the waits and in
 * the cursor of Screen.
 */
#include "components/foundation/stopwatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "components/foundation/action_working.h"
#include "platform/classes/component.h"
#include "platform/controls/screen.h"

namespace {

// One observer call as received. A start has -1.0 in both times, and so has the end of an
// operation that never reached stop, so position in the vector tells them apart, not the values.
struct Report {
  TObject* sender;
  TStopwatchEvent kind;
  unsigned long sequence;
  double cpu, real;
};

class StopwatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = RegisterStopwatchObserver([this](TObject* s, TStopwatchEvent k, unsigned long n, double c, double r) {
      // Recorded before the throw below, so a start that raises still leaves its one report.
      reports.push_back({s, k, n, c, r});
      if (raise_on_start && c == -1.0) throw std::runtime_error("observer");
      if (slow_start && c == -1.0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
  }
  // The observer captures this fixture, so it must be replaced before the fixture goes.
  void TearDown() override { RegisterStopwatchObserver(previous); }

  std::vector<Report> reports;
  bool raise_on_start = false;
  bool slow_start = false;
  TStopwatchObserver previous;
  TComponent component{nullptr};
};

TEST_F(StopwatchTest, AStoppedGuardReportsStartThenTheMeasuredTimes) {
  {
    TStopwatchGuard guard(swe_BuildCube, &component);
    guard.stop(true);
  }
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].sender, &component);
  EXPECT_EQ(reports[0].kind, swe_BuildCube);
  EXPECT_EQ(reports[0].cpu, -1.0);
  EXPECT_EQ(reports[0].real, -1.0);
  EXPECT_EQ(reports[1].sequence, reports[0].sequence);
  EXPECT_GE(reports[1].cpu, 0.0);
  EXPECT_GE(reports[1].real, 0.0);
}

TEST_F(StopwatchTest, TheObserversOwnTimeIsNotMeasured) {
  slow_start = true;
  TStopwatchGuard guard(swe_LoadCube, nullptr);
  guard.stop(true);
  ASSERT_EQ(reports.size(), 2u);
  // The start report sleeps 200 ms. Measuring from before it would give at least 0.2 seconds, so
  // the clock has to start after the observer returns.
  EXPECT_LT(reports[1].real, 0.1);
}

TEST_F(StopwatchTest, AnAbortedOperationReportsMinusOneTwice) {
  try {
    // Unwinding destroys the guard without a call of stop, which is what marks the operation as
    // aborted.
    TStopwatchGuard guard(swe_SortView, nullptr);
    throw std::runtime_error("failed");
  } catch (const std::runtime_error&) {
  }
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].cpu, -1.0);
  EXPECT_EQ(reports[1].real, -1.0);
  EXPECT_EQ(reports[1].sequence, reports[0].sequence);
}

TEST_F(StopwatchTest, SequencesAdvanceWithoutAnObserverAndObserverErrorsDisarm) {
  unsigned long first;
  { TStopwatchGuard guard(swe_FilterSlice, nullptr); guard.stop(false); }
  first = reports.back().sequence;
  // Registering returns the observer that was in place, so it can be put back after the unobserved
  // guard.
  const TStopwatchObserver mine = RegisterStopwatchObserver(nullptr);
  { TStopwatchGuard unobserved(swe_FilterSlice, nullptr); }
  RegisterStopwatchObserver(mine);
  reports.clear();
  raise_on_start = true;
  {
    TStopwatchGuard guard(swe_FilterSlice, nullptr);
    guard.stop(true);
  }
  ASSERT_EQ(reports.size(), 1u);
  // The unobserved guard used up first + 1. The size of one above shows that a guard whose start
  // report raised sends no end report, even after stop(true).
  EXPECT_EQ(reports[0].sequence, first + 2);
}

TEST(ActionWorkingTest, SignalsStartOnceAndEndAtScopeExit) {
  TComponent sender(nullptr);
  std::vector<std::pair<TWaitActionType, bool>> calls;
  const TActionWaitEvent handler = [&](TObject*, TWaitActionType t, bool starting) { calls.push_back({t, starting}); };
  {
    // The last argument false defers the start, so nothing is signalled until start is called.
    ActionWorking wait(&sender, handler, wat_Filter, false);
    EXPECT_TRUE(calls.empty());
    wait.start();
    wait.start();
  }
  EXPECT_EQ(calls, (std::vector<std::pair<TWaitActionType, bool>>{{wat_Filter, true}, {wat_Filter, false}}));
  { ActionWorking silent(nullptr, handler, wat_Open); }
  EXPECT_EQ(calls.size(), 2u);
}

TEST(ActionWorkingTest, TheDefaultHandlerCountsNestedWaits) {
  TComponent sender(nullptr);
  {
    ActionWorking outer(&sender, nullptr, wat_Open);
    {
      ActionWorking inner(&sender, nullptr, wat_Sort);
      EXPECT_EQ(ActionWorking::DefaultWaitCount(), 2);
    }
    EXPECT_EQ(ActionWorking::DefaultWaitCount(), 1);
  }
  EXPECT_EQ(ActionWorking::DefaultWaitCount(), 0);
  { ActionWorking never_started(&sender, nullptr, wat_Save, false); }
  // A wait that never started must not lower the count when it goes, or it would end at -1.
  EXPECT_EQ(ActionWorking::DefaultWaitCount(), 0);
}

// A screen installed as Screen for one test.
class ScreenTest : public ::testing::Test {
 protected:
  class TTestScreen : public TScreen {
   public:
    using TScreen::TScreen;
    using TComponent::SetDesigning;
  };

  void SetUp() override { Screen = &screen; }
  // Screen points at a member of the fixture, so it may not outlive the test.
  void TearDown() override { Screen = nullptr; }

  TTestScreen screen{nullptr};
  TComponent sender{nullptr};
};

TEST_F(ScreenTest, NestedWaitsShowTheHourglassOnceAndRestoreTheCursorOfTheFirstStart) {
  screen.SetCursor(crHandPoint);
  {
    ActionWorking outer(&sender, nullptr, wat_Open);
    EXPECT_EQ(screen.Cursor(), crHourGlass);
    screen.SetCursor(crCross);  // the application changes it while it waits
    {
      ActionWorking inner(&sender, nullptr, wat_Sort);
      EXPECT_EQ(screen.Cursor(), crCross);
    }
    EXPECT_EQ(screen.Cursor(), crCross);
  }
  // The cursor is saved when the count goes from 0 to 1 and restored when it returns to 0, so the
  // crCross set in between is lost.
  EXPECT_EQ(screen.Cursor(), crHandPoint);

  // An end without a start changes nothing.
  ActionWorking idle(&sender, nullptr, wat_Open, false);
  idle.DefaultEvent(&sender, wat_Open, false);
  EXPECT_EQ(screen.Cursor(), crHandPoint);
  EXPECT_EQ(ActionWorking::DefaultWaitCount(), 0);
}

TEST_F(ScreenTest, ADesigningScreenGetsTheDefaultCursorBack) {
  screen.SetDesigning(true);
  screen.SetCursor(crHandPoint);
  { ActionWorking wait(&sender, nullptr, wat_Open); }
  EXPECT_EQ(screen.Cursor(), crDefault);
}

TEST_F(ScreenTest, AnOwnHandlerLeavesTheCursorAlone) {
  screen.SetCursor(crHandPoint);
  bool called = false;
  {
    ActionWorking wait(&sender, [&](TObject*, TWaitActionType, bool) { called = true; }, wat_Save);
    EXPECT_EQ(screen.Cursor(), crHandPoint);
  }
  EXPECT_TRUE(called);
}

}  // namespace
