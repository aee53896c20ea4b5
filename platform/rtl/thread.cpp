/*
 * Runs Execute on a std::thread and passes methods from workers to the main thread. A worker's
 * end, a completed Synchronize and a newly queued task all signal the same board, so each waiter
 * tests its own condition again after a wake.
 */
#include "platform/rtl/thread.h"

#include <memory>

#include "platform/rtl/main_thread.h"

TThread::TThread(bool create_suspended) {
  if (!create_suspended) Start();
}

TThread::~TThread() {
  if (thread_.joinable()) {
    Terminate();
    WaitFor();
  }
}

void TThread::Start() {
  // The exchange lets only the first call create a thread.
  if (started_.exchange(true)) return;
  thread_ = std::thread([this] { run(); });
  id_ = thread_.get_id();
}

void TThread::run() {
  try {
    Execute();
  } catch (...) {
    // An exception leaving a std::thread's function would end the process.
    FatalException = std::current_exception();
  }
  TSignalBoard& board = SignalBoard();
  {
    // Set under the lock although it is atomic: otherwise a waiter that had just tested it could
    // miss the notification and sleep on.
    std::lock_guard lock(board.Mutex);
    finished_ = true;
  }
  board.Changed.notify_all();
}

int TThread::WaitFor() {
  if (!started_ || std::this_thread::get_id() == id_) return ReturnValue;
  if (IsMainThread()) {
    TSignalBoard& board = SignalBoard();
    for (;;) {
      {
        std::unique_lock lock(board.Mutex);
        board.Changed.wait(lock, [&] { return finished_ || !board.MainQueue.empty(); });
        // Tasks still queued when the worker ends run before WaitFor returns.
        if (finished_ && board.MainQueue.empty()) break;
      }
      CheckSynchronize();
    }
  }
  if (thread_.joinable()) thread_.join();
  return ReturnValue;
}

void TThread::Synchronize(TThread*, const TThreadMethod& method) {
  if (IsMainThread()) {
    method();
    return;
  }
  struct Request {
    bool done = false;
    std::exception_ptr error;
  };
  auto request = std::make_shared<Request>();
  PostToMainThread([request, method] {
    try {
      method();
    } catch (...) {
      // Kept for the waiting caller, so it does not escape into the main thread's
      // CheckSynchronize.
      request->error = std::current_exception();
    }
    TSignalBoard& board = SignalBoard();
    {
      std::lock_guard lock(board.Mutex);
      request->done = true;
    }
    board.Changed.notify_all();
  });
  TSignalBoard& board = SignalBoard();
  {
    std::unique_lock lock(board.Mutex);
    board.Changed.wait(lock, [&] { return request->done; });
  }
  if (request->error) std::rethrow_exception(request->error);
}

// On the main thread the method runs at once, ahead of tasks already queued.
void TThread::Queue(TThread*, const TThreadMethod& method) {
  if (IsMainThread()) {
    method();
    return;
  }
  PostToMainThread([method] { method(); });
}
