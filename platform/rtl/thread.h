// TThread: a worker thread whose Execute runs the work, with Synchronize to
// run a method on the main thread while the worker waits.
//
// Created suspended or running. The destructor asks the thread to stop
// (Terminate) and waits for it; a subclass whose Execute uses its own members
// must do the same in its own destructor, before those members go. An
// exception that escapes Execute is kept in FatalException.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

#include "platform/rtl/closure.h"

class TThread {
 public:
  using TThreadMethod = TClosure<void()>;

  explicit TThread(bool create_suspended);
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Starts a thread created suspended; nothing when already started.
  void Start();
  void Resume() { Start(); }
  // Sets Terminated; Execute is expected to look at it and return.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  bool Finished() const { return finished_; }
  // Waits until Execute has returned and gives ReturnValue. On the main
  // thread the main-thread queue is drained while waiting, so a worker
  // blocked in Synchronize can finish.
  int WaitFor();
  std::thread::id ThreadID() const { return id_; }

  // Runs method on the main thread and waits for it; on the main thread it
  // runs at once. An exception of the method is raised again in the caller.
  static void Synchronize(TThread* thread, const TThreadMethod& method);
  // Hands method to the main thread without waiting.
  static void Queue(TThread* thread, const TThreadMethod& method);

  int ReturnValue = 0;
  std::exception_ptr FatalException;

 protected:
  virtual void Execute() = 0;
  void Synchronize(const TThreadMethod& method) { Synchronize(this, method); }
  void Queue(const TThreadMethod& method) { Queue(this, method); }

 private:
  void run();

  std::thread thread_;
  std::thread::id id_;
  std::atomic<bool> started_{false};
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
};
