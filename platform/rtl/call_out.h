// Call outs: code the library calls (event handlers, listeners, observers,
// callbacks) may free, close or reopen what called it. Each call out counts
// itself while it runs; an operation that must know whether what it works on
// is still there opens a checkpoint, which is asked each time a call out made
// from within it returns: a broken checkpoint raises the operation's error
// there, before the library reads anything that went.
//
// Nothing is asked while an error is on its way (the unwinding must not
// raise again) or inside TQuietCallOuts (destructors, and code that tells of
// an end and has nothing left to do). Main thread's objects: the state is
// per thread.
#pragma once

class TCallOutCheckpoint;

struct call_out_state {
  int depth = 0;
  int quiet = 0;
  TCallOutCheckpoint* top = nullptr;
};

inline thread_local call_out_state g_call_outs;

class TCallOutCheckpoint {
 public:
  TCallOutCheckpoint() : outer_(g_call_outs.top), depth_(g_call_outs.depth) { g_call_outs.top = this; }
  virtual ~TCallOutCheckpoint() { g_call_outs.top = outer_; }
  TCallOutCheckpoint(const TCallOutCheckpoint&) = delete;
  TCallOutCheckpoint& operator=(const TCallOutCheckpoint&) = delete;

  // Whether the operation can no longer go on.
  virtual bool broken() const = 0;
  // Raises the operation's error.
  [[noreturn]] virtual void raise() const = 0;

  // Asks the checkpoints opened at the current depth, innermost first: the
  // operations that made the call out that just returned.
  static void Ask() {
    const TCallOutCheckpoint* top = g_call_outs.top;
    if (top && top->depth_ == g_call_outs.depth) ask_from(top);
  }

 private:
  static void ask_from(const TCallOutCheckpoint* top);
  TCallOutCheckpoint* outer_;
  int depth_;
};

class TCallOut {
 public:
  TCallOut() { ++g_call_outs.depth; }
  ~TCallOut() {
    if (running_) --g_call_outs.depth;
  }
  TCallOut(const TCallOut&) = delete;
  TCallOut& operator=(const TCallOut&) = delete;

  // The called code returned normally: asks the checkpoints that made the call.
  void returned() {
    running_ = false;
    --g_call_outs.depth;
    TCallOutCheckpoint::Ask();
  }

 private:
  bool running_ = true;
};

// No checkpoint is asked while one is open.
class TQuietCallOuts {
 public:
  TQuietCallOuts() { ++g_call_outs.quiet; }
  ~TQuietCallOuts() { --g_call_outs.quiet; }
  TQuietCallOuts(const TQuietCallOuts&) = delete;
  TQuietCallOuts& operator=(const TQuietCallOuts&) = delete;
};
