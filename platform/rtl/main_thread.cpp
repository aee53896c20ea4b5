#include "platform/rtl/main_thread.h"

#include <chrono>

// Dynamic initialisation runs on the thread that starts the process.
const std::thread::id MainThreadID = std::this_thread::get_id();

bool IsMainThread() { return std::this_thread::get_id() == MainThreadID; }

TSignalBoard& SignalBoard() {
  // Never destroyed: threads may still signal while the process exits.
  static TSignalBoard* board = new TSignalBoard;
  return *board;
}

void PostToMainThread(std::function<void()> task) {
  TSignalBoard& board = SignalBoard();
  {
    std::lock_guard lock(board.Mutex);
    board.MainQueue.push_back(std::move(task));
  }
  board.Changed.notify_all();
}

bool CheckSynchronize(int timeout_ms) {
  if (!IsMainThread()) return false;
  TSignalBoard& board = SignalBoard();
  std::unique_lock lock(board.Mutex);
  if (timeout_ms > 0)
    board.Changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return !board.MainQueue.empty(); });
  size_t pending = board.MainQueue.size();
  if (pending == 0) return false;
  // Only the tasks queued so far: a task that queues another does not loop here.
  while (pending-- > 0 && !board.MainQueue.empty()) {
    std::function<void()> task = std::move(board.MainQueue.front());
    board.MainQueue.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
  return true;
}
