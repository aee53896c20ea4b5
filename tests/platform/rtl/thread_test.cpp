/*
 * Checks how a worker thread hands code to the main thread and how its result, exceptions and end
 * are seen there. The test body itself plays the main thread: what a worker queues or synchronizes
 * runs only while that thread drains its queue, through CheckSynchronize or inside WaitFor.
 * Workers are created suspended, so Start comes before the first wait.
 */
#include "platform/rtl/thread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/rtl/main_thread.h"
#include "platform/rtl/win32.h"

namespace {

class Worker : public TThread {
 public:
  explicit Worker(std::function<void(Worker&)> body) : TThread(true), body_(std::move(body)) {}
  // The thread calls body_, a member of this class, so it must have ended before the members are
  // destroyed; a wait in the base destructor would come too late.
  ~Worker() override {
    Terminate();
    WaitFor();
  }
  using TThread::Queue;
  using TThread::Synchronize;

 protected:
  void Execute() override { body_(*this); }

 private:
  std::function<void(Worker&)> body_;
};

TEST(Thread, SynchronizeRunsOnTheMainThreadWhenItDrainsItsQueue) {
  std::vector<bool> ran_on_main;
  HANDLE posted = CreateEventA(nullptr, true, false, nullptr);
  Worker worker([&](Worker& self) {
    self.Queue([&] { SetEvent(posted); });
    self.Synchronize([&] { ran_on_main.push_back(IsMainThread()); });
    self.ReturnValue = 7;
  });
  worker.Start();
  // Nothing runs the method until the main thread drains.
  HANDLE handles[] = {posted};
  // With one handle, WAIT_OBJECT_0 would be the event and WAIT_OBJECT_0 + 1 is a wake-up by input:
  // the queued SetEvent is pending but has not run.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, handles, false, 5000, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  EXPECT_TRUE(ran_on_main.empty());
  // This drain may find only the queued SetEvent, before Synchronize has been posted, so the loop
  // after it drains until the vector fills.
  EXPECT_TRUE(CheckSynchronize(5000));
  while (ran_on_main.empty()) CheckSynchronize(5000);
  EXPECT_EQ(worker.WaitFor(), 7);
  EXPECT_EQ(ran_on_main, std::vector<bool>{true});
  CloseHandle(posted);
}

TEST(Thread, WaitForOnTheMainThreadServesSynchronize) {
  int calls = 0;
  Worker worker([&](Worker& self) {
    for (int i = 0; i < 3; ++i) self.Synchronize([&] { ++calls; });
  });
  worker.Start();
  worker.WaitFor();
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(worker.Finished());
}

TEST(Thread, ExceptionsReachTheirCaller) {
  bool caught = false;
  Worker worker([&](Worker& self) {
    try {
      // Thrown on the main thread while WaitFor drains, then raised again in the worker, where the
      // catch sees it.
      self.Synchronize([] { throw EConvertError("bad"); });
    } catch (const EConvertError& e) {
      caught = e.Message == "bad";
    }
    throw std::runtime_error("escaped");
  });
  worker.Start();
  worker.WaitFor();
  EXPECT_TRUE(caught);
  ASSERT_TRUE(worker.FatalException);
  EXPECT_THROW(std::rethrow_exception(worker.FatalException), std::runtime_error);
}

TEST(Thread, OnTheMainThreadSynchronizeRunsAtOnce) {
  int calls = 0;
  TThread::Synchronize(nullptr, [&] { ++calls; });
  TThread::Queue(nullptr, [&] { ++calls; });
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(CheckSynchronize());
}

TEST(Thread, TerminateIsSeenByExecute) {
  Worker worker([](Worker& self) {
    while (!self.Terminated()) Sleep(1);
  });
  worker.Start();
  worker.Terminate();
  worker.WaitFor();
  EXPECT_TRUE(worker.Finished());
}

}  // namespace
