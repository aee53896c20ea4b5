// The main thread's identity and its queue of work handed over by other
// threads.
//
// MainThreadID is the thread that started the process. Other threads post
// tasks; the main thread runs them when it drains the queue (CheckSynchronize,
// or while it waits in TThread::WaitFor and MsgWaitForMultipleObjects). The
// signal board is the one lock and condition that events, thread ends and the
// queue signal on, so one wait can watch all of them.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

extern const std::thread::id MainThreadID;

bool IsMainThread();

struct TSignalBoard {
  std::mutex Mutex;
  std::condition_variable Changed;
  std::deque<std::function<void()>> MainQueue;  // guarded by Mutex
};

TSignalBoard& SignalBoard();

// Appends a task for the main thread and wakes its waits.
void PostToMainThread(std::function<void()> task);

// On the main thread: waits up to timeout_ms for queued work, then runs the
// tasks queued so far, one by one (an exception from a task leaves the rest
// queued and propagates). Returns whether any task ran; false on other threads.
bool CheckSynchronize(int timeout_ms = 0);
