// Call outs: code the library calls (event handlers, listeners, observers,
// callbacks, the handling of a window message) may free, close or reopen
// what called it. Each call out keeps a record at the depth it was made
// from while it runs; code up the stack opens checkpoints. When a call out
// returns and something changed meanwhile, what the code at its depth serves
// is asked, innermost first, and the first that broke ends that code there,
// before it reads anything that went:
//   - the checkpoints opened at that depth (an operation the application
//     called serves its component: TServedFrame; TServedOperation);
//   - what the call's caller serves: its sender and the closure's owner;
//   - what the code at that depth is: a window message's handling (its
//     target, the windows it lies in and their owners), an object's handling
//     of a call (the object of a bound member function), or the own code of
//     the depth below (a callback an operation made for itself), and so on
//     down while it is.
// Each is served with what it rests on (TObject::RestsOn), named only when
// something is about to change (NoteChange: an object going, a component
// closed or opened, what an object rests on replaced): until then nothing
// can have gone. Code that told of the end of its work (a final checkpoint)
// asks for itself, and is asked again as it returns to the code around it.
//
// How it ends: an operation the application called raises its library
// error; one started by a window message throws TCallOutEnded, which the
// message's dispatch (TMessageDispatch) takes quietly, as it takes a served
// error raised deeper inside the message's handling; an object's handling
// stops quietly where it was called (THandlingEnded), and its caller goes on.
//
// A checkpoint is asked never while an error is on its way (the unwinding
// must not raise again), and not inside a TQuietCallOuts opened after it
// (destructors, and code that tells of an end and has nothing left to do):
// checkpoints opened inside that region are asked as any other.
//
// Nothing is asked while any destructor runs (TInDestructor: TObject's, and
// the library's C++ guards and owning pointers whose end may call out), as
// nothing may leave it. What a call out inside one changed is asked once
// the outermost is done, for the code around it; that code ends at the
// first point it can take its ending: a checkpoint of its closing, a call
// out of its returning, the Free it called returning.
//
// Memory: an object destroyed while something may still ask about it (a
// named record or checkpoint, a TGoingFlag taken of it: its watchers) keeps
// its memory until the last of them lets go; in the sanitizer build all of
// it but its state is poisoned. Nothing else is kept, so however long a
// handler, a modal loop or a job that handles messages runs, what it frees
// goes back at once. A closure's callable dropped while it runs is kept
// until that call returns.
//
// Main thread's objects: the state is per thread; a handler is set, copied
// and cleared only on the thread that fires it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TCallOutCheckpoint;
class TObject;

// What outlives an object's destruction while something may ask about it:
// TObject holds it right after its vtable pointer, in one 8-byte granule.
// The flags come last: the bytes after them hold the first fields of the
// classes derived from TObject, so that a component stays 136 bytes.
struct TObjectState {
  // Open frames and going flags that may still ask about the object.
  uint32_t watchers = 0;
  unsigned char flags = 0;
};

// The bits of an object's flags that say it is going and that its
// destructors ran (TObject's).
inline constexpr unsigned char kObjectGoingBit = 1;
inline constexpr unsigned char kObjectDestroyedBit = 16;

class TServedSet;

// Names in set what the code of object serves (ServeCaller: the object with
// what it rests on; a window message's: more).
using TServedNaming = void (*)(TServedSet& set, const TObject* object);

// One running call out, kept at the depth it was made from. It names what
// the code on either side serves, only at the first change: the caller's
// (the sender and the closure's owner), and the called code's (its callee).
struct call_record {
  const TObject* sender;
  const TObject* owner;
  // What runs (a closure's callable), else null.
  const void* callable;
  // The object whose code runs (a window message's target, the object of a
  // bound member function), if any, and what names what that code serves.
  const TObject* callee;
  TServedNaming callee_naming;
  // The called code is the callee's handling of the call: when the callee
  // went, it stops quietly where the call was made, and the caller goes on
  // (else the code ends as code at the caller's depth does).
  bool handling;
  // The called code is the callee's handling of a window message or a
  // notice: whatever ends code of it at the depth it runs at (what it serves
  // went) ends only that handling, where the call was made; the caller goes
  // on when what it serves stands.
  bool boundary;
  // Tells one activation of the caller's depth from another (closures made
  // in it are its own code when it calls them).
  unsigned long serial;
  int quiet;
  // The called code is the caller's own (a callback it made for itself): it
  // serves what the caller serves.
  bool own;
  // A callable dropped while it ran is kept until this call returns.
  bool kept;
  // What each side serves, once named; null before.
  TServedSet* set;
  TServedSet* callee_set;
};

struct call_out_state {
  int depth = 0;           // call outs running
  int quiet = 0;           // open TQuietCallOuts
  int message_depth = -1;  // the depth where the innermost window message is handled; -1: none
  int named = 0;           // the records below it named what they serve
  unsigned long changes = 0;
  unsigned long serial = 0;  // the last call out's or checkpoint's
  TCallOutCheckpoint* top = nullptr;
  TCallOutCheckpoint* unnamed = nullptr;  // the frames that have not named what they serve, innermost first
  call_record* calls = nullptr;           // one per depth, made as deep as the calls go
  int capacity = 0;
  // Told as each call out's called code returns, before its caller goes on
  // (tests that act at every call out); null: nobody.
  void (*observer)(void* context) = nullptr;
  void* observer_context = nullptr;
  // Objects that ended in place while watched, whose memory is not kept yet.
  size_t held_watched = 0;
  // Destructors running (TObject::destroy, TInDestructor): nothing is
  // asked in them, as nothing may leave them.
  int destructors = 0;
  // Something a call out inside them changed was not asked about.
  bool unasked = false;
  // The code around them has an ending to take (call_out.cpp).
  bool pending = false;
};

inline thread_local call_out_state g_call_outs;

// A destructor runs: TObject's (TObject::destroy), or the end of a C++
// guard or owning pointer of the library that may call out. Nothing is
// asked inside it; once the outermost is done, the code around it is asked
// what went, and takes its ending at the next point it can.
class TInDestructor {
 public:
  TInDestructor() {
    ++g_call_outs.quiet;
    ++g_call_outs.destructors;
  }
  ~TInDestructor() {
    --g_call_outs.destructors;
    --g_call_outs.quiet;
    if (g_call_outs.unasked && g_call_outs.destructors == 0) [[unlikely]] AskAround();
  }
  TInDestructor(const TInDestructor&) = delete;
  TInDestructor& operator=(const TInDestructor&) = delete;

  // Whether what is about to be asked must wait: an error is on its way
  // (never asked), or a destructor runs (noted, asked once it is done).
  static bool AskingWaits() {
    if (std::uncaught_exceptions() > 0) return true;
    if (g_call_outs.destructors == 0) [[likely]]
      return false;
    g_call_outs.unasked = true;
    return true;
  }
  // Raises the ending the code running now has to take, if any (a point
  // where it can: not in a destructor, no error on its way). Inside an
  // outer destructor, what an inner one left unasked ends the handlings
  // opened inside the outer one (AskHandlingsInDestructor), whose own
  // handling takes that ending.
  static void TakeEnding() {
    if (g_call_outs.pending || (g_call_outs.unasked && g_call_outs.destructors > 0)) [[unlikely]]
      take_ending();
  }
  // Whether TakeEnding, called now, asks the handlings opened inside the
  // destructors (no ending waits, and no error is on its way).
  static bool AsksHandlings() {
    const call_out_state& s = g_call_outs;
    return !s.pending && s.unasked && s.destructors > 0 && std::uncaught_exceptions() == 0;
  }

 private:
  // Asks the code around the outermost destructor, keeping what it raises.
  static void AskAround() noexcept;
  static void take_ending();
};

// Closes a bracket from its destructor (in_flight: the errors on their way
// as the bracket opened): as a destructor does (TInDestructor), and while
// an error unwinds, a failure of the closing is dropped, so that it cannot
// end the process.
template <class Close>
void CloseInDestructor(int in_flight, Close&& close) {
  const TInDestructor in_destructor;
  if (std::uncaught_exceptions() == in_flight) {
    close();
    return;
  }
  try {
    close();
  } catch (...) {
  }
}

// Gives back the memory of a destroyed object that its last watcher let go.
void ReleaseKept(TObjectState* state);

inline void Watch(TObjectState* state) { ++state->watchers; }
inline void Unwatch(TObjectState* state) {
  if (--state->watchers == 0 && (state->flags & kObjectDestroyedBit)) [[unlikely]]
    ReleaseKept(state);
}

// Serves object, with what it rests on (TObject::RestsOn), in set; nothing
// for an object going (tobject.cpp).
void ServeCaller(TServedSet& set, const TObject* object);


// Keeps block, the memory of an object just destroyed (its state at state,
// null for a construction that failed,
// type_name: its type's name as typeid gives it), while the object or one
// held inside it (NoteHeldWatched) is watched, until their last watcher lets
// go; in the sanitizer build the rest of it is poisoned. Answers whether it
// keeps it.
bool KeepIfWatched(void* block, TObjectState* state, const char* type_name);
// Notes the state of an object that ended in place while watched: held
// inside another object, whose memory is kept with it, or on the stack.
void NoteHeldWatched(TObjectState* state);
// How many kept blocks and held states the thread has now.
size_t KeptObjectCount();
// Keeps callable, which its last holder drops, until it returns when it
// runs now; answers whether it does.
bool KeepWhileRunning(std::shared_ptr<const void>& callable);
// The class of the kept object whose state lies at state ("" if none).
std::string KeptClassName(const TObjectState* state);
// The classes of the objects the thread keeps now, one per kept block
// (diagnostics).
std::vector<std::string> KeptClassNames();
// How many objects and callables the thread keeps now (diagnostics).
size_t KeptCount();

// Raises the error for a served object that went or was closed; class_name
// is the object's class.
using TServedRaise = void (*)(int err, const char* class_name);

// The objects a frame serves: each must stay (and, where it has an
// activation, stay in the activation it was in), asked through its state,
// which it watches so that it stays readable once the object went.
class TServedSet {
 public:
  using TActivation = unsigned long (*)(const void* object);

  TServedSet() = default;
  ~TServedSet() { clear(); }
  TServedSet(const TServedSet&) = delete;
  TServedSet& operator=(const TServedSet&) = delete;

  // raise null: the platform's error naming the class. Nothing for a null
  // state; an object already going is left out. An object named twice is
  // asked twice (the first entry's error holds).
  void add(TObjectState* state, const void* object, TServedRaise raise, int err,
           TActivation activation = nullptr) {
    if (!state || (state->flags & kObjectGoingBit)) return;
    Watch(state);
    const entry e{state, object, activation, activation ? activation(object) : 0, raise, err};
    if (count_ < kInline) [[likely]]
      entries_[count_++] = e;
    else
      add_more(e);
  }
  void clear() {
    for (size_t i = 0; i < count_; ++i) Unwatch(entries_[i].state);
    count_ = 0;
    if (more_) [[unlikely]] clear_more();
  }
  bool broken() const { return first_broken() != nullptr; }
  // Raises the error of the first entry that broke.
  [[noreturn]] void raise() const;

 private:
  struct entry {
    TObjectState* state;
    const void* object;
    TActivation activation;
    unsigned long found;
    TServedRaise raise;
    int err;
  };
  static constexpr size_t kInline = 6;
  static bool gone(const entry& e) {
    return (e.state->flags & kObjectGoingBit) != 0 || (e.activation && e.activation(e.object) != e.found);
  }
  const entry* first_broken() const;
  void add_more(const entry& e);
  void clear_more();

  entry entries_[kInline];
  size_t count_ = 0;
  // Past the first few (a chart of many series): made when first needed.
  std::unique_ptr<std::vector<entry>> more_;
};

// Thrown where an operation started by a window message ends because what
// it serves went: not an error, and taken by the message's dispatch.
struct TCallOutEnded {};
// Thrown where an object's handling of a call ends because the object
// went: taken where the call out made from depth returns.
struct THandlingEnded {
  int depth;
};

// Ends the running operation because the object whose state lies at state
// went: quietly inside a window message's handling, else with the
// platform's error naming its class.
[[noreturn]] void EndOperationFor(const TObjectState* state);

class TCallOutCheckpoint {
 public:
  // A checkpoint whose work was done, closed as its code returns to the code
  // around it, lets that code learn what went meanwhile: that code is asked
  // (and may end here).
  // Code that has an ending to take (TInDestructor) takes it here.
  virtual ~TCallOutCheckpoint() noexcept(false) {
    g_call_outs.top = outer_;
    if (unnamed_) g_call_outs.unnamed = next_unnamed_;
    if (g_call_outs.pending) [[unlikely]] closing_with_ending();
    if (final() && g_call_outs.changes != changes_) [[unlikely]] after_final(depth_);
  }
  TCallOutCheckpoint(const TCallOutCheckpoint&) = delete;
  TCallOutCheckpoint& operator=(const TCallOutCheckpoint&) = delete;

  // Whether the code that opened it can no longer go on.
  virtual bool broken() const = 0;
  // Raises that code's error.
  [[noreturn]] virtual void raise() const = 0;

  // Something a checkpoint could see is about to change: an object starts
  // going, a component closes or opens, what an object rests on is replaced.
  // Called before the change, so that the frames still open name what they
  // serve as it was.
  static void NoteChange() {
    call_out_state& s = g_call_outs;
    if (s.unnamed || s.named < s.depth) [[unlikely]] NameAll();
    ++s.changes;
  }
  // How many changes were noted so far: code that compares two counts
  // learns whether anything could have gone or closed in between.
  static unsigned long NotedChanges() { return g_call_outs.changes; }

  // Asks the checkpoints opened at the current depth, innermost first: the
  // code that made the call out that just returned.
  static void Ask();
  // Asks all that the code at the current depth serves: its checkpoints,
  // then the code it is (a window message's handling, a component's
  // handling of a call), as a call out returning there does.
  static void AskCode();

  // Asks the checkpoints at depth.
  static void AskAt(int depth);
  // In a destructor: asks only the handlings opened inside it at depth (a
  // component's handling of a change, tobject.h's HandleFor; an
  // object's handling of a call made inside it, such as a window procedure
  // run by Perform), whose endings their own handling takes, so that code
  // run by the destructor reads nothing of what went and nothing leaves the
  // destructor.
  static void AskHandlingsInDestructor(int depth);
  // Ends the code at depth that can go no further (from: a broken
  // checkpoint's, else the innermost code there) where the innermost
  // boundary around it takes the ending; raise: the library's error, where
  // none does (call_out.cpp has the table).
  [[noreturn]] static void EndCode(int depth, const TCallOutCheckpoint* from, const std::function<void()>& raise);

  // Which activation of the current depth runs: 0 for none that a closure
  // made now could be called back in (outside every call out and frame).
  static unsigned long Activation();
  // Whether the activation of depth that made serial still runs.
  static bool Running(int depth, unsigned long serial);

  // The work is done: call outs made now are told of an end, and what they
  // free ends nothing.
  bool final() const { return (traits_ & kFinal) != 0; }
  // Whether the calls made from depth with quiet open serve nothing: the
  // innermost checkpoint there says the work is done.
  static bool FinalAt(int depth, int quiet);

 protected:
  enum : unsigned char {
    // The code inside it is a handling of its own (a component told of a
    // change): broken, it raises its own ending, and whatever ends code
    // inside it at its depth ends only that code, there (raise()).
    kBoundary = 1,
    kFinal = 2,
    // Serves nothing (a frame of no object): the code around it names
    // nothing by it.
    kServesNothing = 4,
    // Asked after the others at its depth, whose errors say more.
    kAskedLast = 8,
  };
  explicit TCallOutCheckpoint(unsigned char traits = 0)
      : outer_(g_call_outs.top),
        serial_(++g_call_outs.serial),
        changes_(g_call_outs.changes),
        depth_(g_call_outs.depth),
        quiet_(g_call_outs.quiet),
        traits_(traits) {
    g_call_outs.top = this;
  }

  // Whether the checkpoint opened just before this one, at the same depth,
  // says its work is done.
  bool follows_final() const {
    return outer_ && outer_->depth_ == depth_ && outer_->quiet_ == quiet_ && outer_->final();
  }
  void set_final() { traits_ |= kFinal; }
  // Whether it is the innermost checkpoint, opened at the current depth
  // outside any quiet region opened since: the first that asking reaches.
  bool innermost() const {
    const call_out_state& s = g_call_outs;
    return s.top == this && depth_ == s.depth && quiet_ == s.quiet;
  }
  // Names what the checkpoint serves at the first change (name()).
  void defer_naming() {
    unnamed_ = true;
    next_unnamed_ = g_call_outs.unnamed;
    g_call_outs.unnamed = this;
  }
  // Names what it serves, now (for defer_naming).
  virtual void name() {}

 private:
  friend class TInDestructor;
  static void NameAll();
  static void after_final(int depth);
  void closing_with_ending();
  // Whether the code at depth around from (null: all of it) names what it
  // serves, and so learns what went when a boundary inside it returns.
  static bool names_around(int depth, const TCallOutCheckpoint* from);

  TCallOutCheckpoint* outer_;
  unsigned long serial_;
  unsigned long changes_;
  int depth_;
  int quiet_;
  unsigned char traits_;
  bool unnamed_ = false;
  TCallOutCheckpoint* next_unnamed_ = nullptr;
};

// A call out: code of its own runs (an event's handler, a callback, a
// listener, a window message's handling). Made from depth d, it keeps its
// record at d while it runs; when it returns and something changed
// meanwhile, the checkpoints at d are asked, then what the record serves.
class TCallOut {
 public:
  // Made by sender and a closure's owner (either may be null), running
  // callable (null: none), the code of callee (null: none), which serves
  // what naming names of it (handling: as its handling of the call;
  // boundary: of a window message or a notice, call_record); own: the
  // called code is the caller's own. A transparent call (a window
  // procedure) is the handling of a window message when one is handled at
  // this depth: no call out of its own.
  TCallOut(const TObject* sender, const TObject* owner, const void* callable, const TObject* callee = nullptr,
           TServedNaming naming = nullptr, bool own = false, bool transparent = false, bool handling = false,
           bool boundary = false)
      : changes_(g_call_outs.changes), depth_(g_call_outs.depth) {
    counted_ = !transparent || g_call_outs.message_depth != depth_;
    if (!counted_) return;
    call_record& r = push(callable);
    r.sender = sender;
    r.owner = owner;
    r.callee = callee;
    r.callee_naming = naming;
    r.handling = handling;
    r.boundary = boundary && callee;
    r.own = own;
  }
  explicit TCallOut(bool transparent = false) : TCallOut(nullptr, nullptr, nullptr, nullptr, nullptr, false, transparent) {}
  ~TCallOut() {
    if (!counted_) return;
    g_call_outs.depth = depth_;
    if (g_call_outs.changes != changes_) [[unlikely]] left(depth_, false);
  }
  TCallOut(const TCallOut&) = delete;
  TCallOut& operator=(const TCallOut&) = delete;

  // Whether ended stops the handling this call runs.
  bool ends(const THandlingEnded& ended) const { return counted_ && ended.depth == depth_; }
  // Called while an error is handled: whether it is a library error raised
  // once something the called code serves (its callee's naming) went.
  bool lost_callee() const;

  // The called code returned normally: asks the checkpoints that made the
  // call, and what the call serves, when something they could see changed.
  void returned() {
    if (!counted_) return;
    if (g_call_outs.observer) [[unlikely]] g_call_outs.observer(g_call_outs.observer_context);
    counted_ = false;
    g_call_outs.depth = depth_;
    if (g_call_outs.changes != changes_) [[unlikely]] left(depth_, true);
    TInDestructor::TakeEnding();
  }

 private:
  call_record& push(const void* callable) {
    call_out_state& s = g_call_outs;
    if (depth_ >= s.capacity) [[unlikely]] grow();
    call_record& r = s.calls[depth_];
    r.callable = callable;
    r.quiet = s.quiet;
    r.serial = ++s.serial;
    s.depth = depth_ + 1;
    return r;
  }
  static void grow();
  // The call made from depth ended (ask: it returned): asks what the code
  // at depth serves when ask, and lets go what the record named and kept.
  static void left(int depth, bool ask);

  unsigned long changes_;
  int depth_;
  bool counted_;
};

// Opened where code calls out as its last act on what it serves, or asks
// for itself what went (TGoingFlag): the calls made while it is the
// innermost checkpoint serve nothing.
class TFinalCalls final : public TCallOutCheckpoint {
 public:
  TFinalCalls() : TCallOutCheckpoint(kFinal) {}
  bool broken() const override { return false; }
  [[noreturn]] void raise() const override { throw TCallOutEnded{}; }
};

// No checkpoint opened before it is asked while one is open.
class TQuietCallOuts {
 public:
  TQuietCallOuts() { ++g_call_outs.quiet; }
  ~TQuietCallOuts() { --g_call_outs.quiet; }
  TQuietCallOuts(const TQuietCallOuts&) = delete;
  TQuietCallOuts& operator=(const TQuietCallOuts&) = delete;
};

// Whether the error being handled is one a broken checkpoint raised (an
// operation that could not go on because what it serves went) that no code
// of the application's passed on; it is taken (asked once).
bool HandlingServedEnding();

// The application's errors: an error that leaves the application's code
// (its handler, listener or callback: closure.h says which code is the
// library's own) is the application's, whatever it is and wherever it was
// raised, a library error that an operation the handler called ended with
// included. Nothing that ends code quietly takes it, and nothing renames
// it: it reaches the application once, where any error out of its code
// does. MarkApplicationError is called while such an error is handled, as
// it leaves that code; an ending (TCallOutEnded, THandlingEnded) is no
// error and is not marked.
void MarkApplicationError();
bool HandlingApplicationError();

// Whether the error being handled is an ending of the library's code (a
// call out's ending, or a served error that is not the application's),
// asked without taking it: code that reports errors (a message loop)
// passes such an ending on to the code it ends.
bool HandlingEnding();

// The handling of one window message (sent, posted, painted, a timer): a
// call out of its own, whose record serves what the message is for. An
// operation it starts that loses what it serves ends quietly here.
class TMessageDispatch {
 public:
  // Runs handle as a window message's handling for target (null: for
  // nothing that could go), whose code serves what naming names of it,
  // running callable (the window procedure, else null). A served error
  // raised inside it ends the message quietly, as does a library error
  // raised once something the message serves went (an operation that found
  // its cube or view gone); any other error passes.
  template <class Handle>
  static void Run(const TObject* target, TServedNaming naming, const void* callable, Handle&& handle) {
    TCallOut out(nullptr, nullptr, callable, target, naming);
    {
      const TMessageDispatch dispatch;
      try {
        handle();
      } catch (const TCallOutEnded&) {
      } catch (...) {
        if (!HandlingServedEnding() && !out.lost_callee()) throw;
      }
    }
    out.returned();
  }
  template <class Handle>
  static void Run(Handle&& handle) {
    Run(nullptr, nullptr, nullptr, std::forward<Handle>(handle));
  }

 private:
  TMessageDispatch() : outer_(g_call_outs.message_depth) { g_call_outs.message_depth = g_call_outs.depth; }
  ~TMessageDispatch() { g_call_outs.message_depth = outer_; }
  TMessageDispatch(const TMessageDispatch&) = delete;
  TMessageDispatch& operator=(const TMessageDispatch&) = delete;

  int outer_;
};
