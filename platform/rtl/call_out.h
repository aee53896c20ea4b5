// Call outs: code the library calls (event handlers, listeners, observers,
// callbacks) may free, close or reopen what called it. Each call out counts
// itself while it runs; an operation that must know whether what it works on
// is still there opens a checkpoint, which is asked each time a call out made
// from within it returns: a broken checkpoint ends the operation there,
// before the library reads anything that went.
//
// How it ends: an operation the application called raises its library
// error; one started by a window message throws TCallOutEnded, which the
// message's dispatch (TMessageDispatch) takes quietly.
//
// A checkpoint is asked only when something it could see changed during the
// call out (NoteChange: an object going, a component closed or opened, what
// an object rests on replaced), never while an error is on its way (the
// unwinding must not raise again), and not inside a TQuietCallOuts opened
// after it (destructors, and code that tells of an end and has nothing left
// to do): checkpoints opened inside that region are asked as any other.
//
// What is freed during a call out or a hold is kept (TObject's memory,
// closures) so that callers up the stack can still ask whether it went; it
// goes back once the library is entered anew with nothing held (the next
// call out or hold opened outside every other), so it never builds up.
// Main thread's objects: the state is per thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class TCallOutCheckpoint;
class TServedCall;
class TServedSet;
class TObject;

// Serves object, with what it rests on (TObject::RestsOn), in set; nothing
// for an object going (tobject.cpp).
void ServeCaller(TServedSet& set, const TObject* object);

struct call_out_state {
  int depth = 0;           // call outs running
  int quiet = 0;           // open TQuietCallOuts
  int holds = 0;           // open TDestructionHolds
  int message_depth = -1;  // the depth where the innermost window message is handled; -1: none
  bool kept = false;       // memory or closures are kept for the callers up the stack
  unsigned long changes = 0;
  TCallOutCheckpoint* top = nullptr;
  TServedCall* unnamed = nullptr;  // the served calls whose callers are not named yet, innermost first
};

inline thread_local call_out_state g_call_outs;

// The bit of an object's flags that says it is going (TObject's).
inline constexpr unsigned char kObjectGoingBit = 1;

// Raises the error for a served object that went or was closed; class_name
// is the object's class.
using TServedRaise = void (*)(int err, const char* class_name);

// The objects an operation or a call out serves: each must stay (and, where
// it has an activation, stay in the activation it was in), asked through
// the going flag that lies in its memory, so never read once it went.
class TServedSet {
 public:
  using TActivation = unsigned long (*)(const void* object);

  TServedSet() = default;
  TServedSet(const TServedSet&) = delete;
  TServedSet& operator=(const TServedSet&) = delete;

  // flags: the object's going flag; raise null: the platform's error naming
  // the class. Nothing for a null flag; an object already going is left out.
  // An object named twice is asked twice (the first entry's error holds).
  void add(const unsigned char* flags, const void* object, TServedRaise raise, int err,
           TActivation activation = nullptr) {
    if (!flags || (*flags & kObjectGoingBit)) return;
    const entry e{flags, object, activation, activation ? activation(object) : 0, raise, err};
    if (count_ < kInline) [[likely]]
      entries_[count_++] = e;
    else
      add_more(e);
  }
  void clear() {
    count_ = 0;
    more_.reset();
  }
  bool broken() const { return first_broken() != nullptr; }
  // Raises the error of the first entry that broke.
  [[noreturn]] void raise() const;

 private:
  struct entry {
    const unsigned char* flags;
    const void* object;
    TActivation activation;
    unsigned long found;
    TServedRaise raise;
    int err;
  };
  static constexpr size_t kInline = 6;
  static bool gone(const entry& e) {
    return (*e.flags & kObjectGoingBit) != 0 || (e.activation && e.activation(e.object) != e.found);
  }
  const entry* first_broken() const;
  void add_more(const entry& e);

  entry entries_[kInline];
  size_t count_ = 0;
  // Past the first few (a chart of many series): made when first needed.
  std::unique_ptr<std::vector<entry>> more_;
};

// Thrown where an operation started by a window message ends because what
// it serves went: not an error, and taken by the message's dispatch.
struct TCallOutEnded {};

// Keeps the memory of an object destroyed during a call out or a hold, whose
// going flag lies at flags (type_name: its type's name as typeid gives it);
// in the sanitizer build the rest of it is poisoned, so that any other read
// of it is a report.
void KeepMemory(void* block, const unsigned char* flags, const char* type_name);
// Keeps a closure's callable that was dropped while calls were out.
void KeepShared(std::shared_ptr<const void> callable);
// The class of the kept object whose going flag lies at flags ("" if none).
std::string KeptClassName(const unsigned char* flags);
// Gives back what the thread kept, in the order it was freed.
void ReleaseKeptMemory();
// How many objects and callables the thread keeps now (diagnostics).
size_t KeptCount();
// Ends the running operation because the kept object whose going flag lies
// at flags went: quietly inside a window message's handling, else with the
// platform's error naming its class.
[[noreturn]] void EndOperationFor(const unsigned char* flags);

class TCallOutCheckpoint {
 public:
  TCallOutCheckpoint() : outer_(g_call_outs.top), depth_(g_call_outs.depth), quiet_(g_call_outs.quiet) {
    g_call_outs.top = this;
  }
  virtual ~TCallOutCheckpoint() { g_call_outs.top = outer_; }
  TCallOutCheckpoint(const TCallOutCheckpoint&) = delete;
  TCallOutCheckpoint& operator=(const TCallOutCheckpoint&) = delete;

  // Whether the operation can no longer go on.
  virtual bool broken() const = 0;
  // Raises the operation's error.
  [[noreturn]] virtual void raise() const = 0;
  // Whether a broken checkpoint ends a window message's operation quietly
  // (true), or always raises its own (false: it ends something of its own).
  virtual bool ends_message() const { return true; }
  // The work is done: call outs made now are told of an end, and what they
  // free ends nothing.
  virtual bool final() const { return false; }
  // Asked after the operations at its depth, whose errors say more.
  virtual bool asked_last() const { return false; }

  // Something a checkpoint could see is about to change: an object starts
  // going, a component closes or opens, what an object rests on is replaced.
  // Called before the change, so that the served calls still open name what
  // their callers rest on as it was (defined below TServedCall).
  static void NoteChange();

  // Asks the checkpoints opened at the current depth, innermost first: the
  // operations that made the call out that just returned.
  static void Ask() {
    const TCallOutCheckpoint* top = g_call_outs.top;
    if (top && top->depth_ == g_call_outs.depth) ask_from(top);
  }

 protected:
  // Whether the checkpoint opened just before this one, at the same depth,
  // says its work is done.
  bool follows_final() const {
    return outer_ && outer_->depth_ == depth_ && outer_->quiet_ == quiet_ && outer_->final();
  }

 private:
  static void ask_from(const TCallOutCheckpoint* top);
  TCallOutCheckpoint* outer_;
  int depth_;
  int quiet_;
};

class TCallOut {
 public:
  // A transparent call out (a window procedure) carries the kind of its
  // caller: inside a window message's handling, it is still that handling.
  // The library entered anew (outside every call out and hold) gives back
  // what the calls before kept.
  explicit TCallOut(bool transparent = false) {
    call_out_state& s = g_call_outs;
    if (s.kept && s.depth == 0 && s.holds == 0) [[unlikely]] ReleaseKeptMemory();
    changes_ = s.changes;
    message_ = transparent && s.message_depth == s.depth;
    ++s.depth;
    if (message_) ++s.message_depth;
  }
  ~TCallOut() {
    if (running_) leave();
  }
  TCallOut(const TCallOut&) = delete;
  TCallOut& operator=(const TCallOut&) = delete;

  // The called code returned normally: asks the checkpoints that made the
  // call when something they could see changed.
  void returned() {
    running_ = false;
    leave();
    if (g_call_outs.changes != changes_) TCallOutCheckpoint::Ask();
  }

 private:
  void leave() {
    if (message_) --g_call_outs.message_depth;
    --g_call_outs.depth;
  }
  unsigned long changes_;
  bool running_ = true;
  bool message_;
};

// The checkpoint of one call out of an event or callback: the code that
// fires it (the sender, the closure's owner) and what that code rests on
// (TObject::RestsOn) are served while it runs. Nothing is served for a call
// made once the work is done.
//
// What the callers rest on is named only when something is about to change
// (NoteChange): until then nothing can have gone, so a call during which
// nothing changes costs no naming, only the counter compare on its return.
class TServedCall final : public TCallOutCheckpoint {
 public:
  // Serves sender and owner (either may be null) with what they rest on.
  TServedCall(const TObject* sender, const TObject* owner)
      : final_(follows_final()), sender_(sender), owner_(owner) {
    if (final_ || (!sender && !owner)) return;
    unnamed_ = true;
    next_unnamed_ = g_call_outs.unnamed;
    g_call_outs.unnamed = this;
  }
  // Serves what the caller adds to set().
  TServedCall() : final_(follows_final()) {}
  // Calls are unnamed innermost first: one still unnamed is the innermost.
  ~TServedCall() override {
    if (unnamed_) g_call_outs.unnamed = next_unnamed_;
  }
  // Whether the call serves anything: false once the work is done.
  bool serving() const { return !final_; }
  TServedSet& set() { return set_; }
  bool broken() const override { return !unnamed_ && set_.broken(); }
  [[noreturn]] void raise() const override { set_.raise(); }
  bool asked_last() const override { return true; }

  // Names what the callers of every unnamed call rest on, now.
  static void NameAll();

 private:
  TServedSet set_;
  bool final_;
  bool unnamed_ = false;
  const TObject* sender_ = nullptr;
  const TObject* owner_ = nullptr;
  TServedCall* next_unnamed_ = nullptr;
};

inline void TCallOutCheckpoint::NoteChange() {
  if (g_call_outs.unnamed) [[unlikely]] TServedCall::NameAll();
  ++g_call_outs.changes;
}

// Opened where code calls out as its last act on what it serves, or asks
// for itself what went (TGoingFlag): the calls made while it is the
// innermost checkpoint serve nothing.
class TFinalCalls final : public TCallOutCheckpoint {
 public:
  bool broken() const override { return false; }
  [[noreturn]] void raise() const override { throw TCallOutEnded{}; }
  bool final() const override { return true; }
};

// No checkpoint opened before it is asked while one is open.
class TQuietCallOuts {
 public:
  TQuietCallOuts() { ++g_call_outs.quiet; }
  ~TQuietCallOuts() { --g_call_outs.quiet; }
  TQuietCallOuts(const TQuietCallOuts&) = delete;
  TQuietCallOuts& operator=(const TQuietCallOuts&) = delete;
};

// Around the handling of one window message (sent, posted, painted): an
// operation it starts that loses what it serves ends with TCallOutEnded,
// which the dispatch catches.
class TMessageDispatch {
 public:
  TMessageDispatch() : outer_(g_call_outs.message_depth) { g_call_outs.message_depth = g_call_outs.depth; }
  ~TMessageDispatch() { g_call_outs.message_depth = outer_; }
  TMessageDispatch(const TMessageDispatch&) = delete;
  TMessageDispatch& operator=(const TMessageDispatch&) = delete;

  // Runs handle as a window message's handling.
  template <class Handle>
  static void Run(Handle&& handle) {
    try {
      const TMessageDispatch dispatch;
      handle();
    } catch (const TCallOutEnded&) {
    }
  }

 private:
  int outer_;
};
