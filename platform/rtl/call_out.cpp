#include "platform/rtl/call_out.h"

#include "platform/rtl/exception.h"
#include "platform/rtl/sys_const.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <functional>
#include <vector>

namespace {

// The error a broken checkpoint raised last, so that a message's dispatch
// can tell it from the application's own.
thread_local std::exception_ptr* served_ending = nullptr;

// Runs raise, marking what it throws as a served ending.
template <class Raise>
[[noreturn]] void raise_served(Raise&& raise) {
  try {
    raise();
  } catch (...) {
    if (!served_ending) served_ending = new std::exception_ptr();
    *served_ending = std::current_exception();
    throw;
  }
  std::abort();  // raise never returns
}

}  // namespace

namespace {

// The error that last left the application's code.
thread_local std::exception_ptr* application_error = nullptr;

bool handling(const std::exception_ptr* error) {
  return error && *error && std::current_exception() == *error;
}

}  // namespace

bool HandlingServedEnding() {
  if (!handling(served_ending) || HandlingApplicationError()) return false;
  *served_ending = nullptr;
  return true;
}

void MarkApplicationError() {
  try {
    throw;
  } catch (const TCallOutEnded&) {
    return;
  } catch (const THandlingEnded&) {
    return;
  } catch (...) {
  }
  if (!application_error) application_error = new std::exception_ptr();
  *application_error = std::current_exception();
}

bool HandlingApplicationError() { return handling(application_error); }

bool HandlingEnding() {
  if (HandlingApplicationError()) return false;
  try {
    throw;
  } catch (const TCallOutEnded&) {
    return true;
  } catch (const THandlingEnded&) {
    return true;
  } catch (...) {
  }
  return handling(served_ending);
}

// An ending belongs to the code whose served object went: it ends that
// code, and is taken at the innermost boundary around it, where code that
// serves something else called it; that code is asked in turn as the
// boundary returns to it, and goes on when what it serves stands:
//
// | boundary                                  | takes the ending of code inside | how             |
// |-------------------------------------------|---------------------------------|-----------------|
// | an object's code that other code runs    | at its depth; its own           | its own raise() |
// |   (HandleFor, tobject.h: a component told|   object's going, always        |                 |
// |   of a change, a page control's sheet)   |                                 |                 |
// | a call out to an object's handling of a   | at the depth it runs at; its    | THandlingEnded, |
// |   window message (its window procedure    |   callee's going, always        |   at the call   |
// |   run by Perform) or of a notice          |                                 |                 |
// |   (TClosure::Tell: a chain's listener)    |                                 |                 |
// | a window message's dispatch               | at its depth                    | TCallOutEnded   |
// |   (TMessageDispatch)                      |                                 |                 |
//
// Not boundaries: a callback an operation made for itself (its own code:
// the operation ends), and any other call out (an event's handler: the
// application's code, which gets the library's error). A boundary takes an
// ending only where the code around it names what it serves (names_around):
// code of the application (a call into the library, an event's handler)
// that serves nothing by name cannot learn what went, and ends too. Nor
// does one opened before a quiet region take anything of code inside it.
void TCallOutCheckpoint::EndCode(int depth, const TCallOutCheckpoint* from, const std::function<void()>& raise) {
  const call_out_state& s = g_call_outs;
  for (;;) {
    for (const TCallOutCheckpoint* c = from ? from->outer_ : s.top; c && c->depth_ >= depth; c = c->outer_)
      if (c->depth_ == depth && (c->traits_ & kBoundary) && c->quiet_ == s.quiet && names_around(depth, c))
        c->raise();
    if (s.message_depth == depth) throw TCallOutEnded{};
    if (depth == 0) break;
    const call_record& entry = s.calls[depth - 1];
    if (entry.boundary && entry.quiet == s.quiet && names_around(depth - 1, nullptr))
      throw THandlingEnded{depth - 1};
    if (!entry.own) break;
    // The own code of the depth below: that code ends, around the call.
    --depth;
    from = nullptr;
  }
  raise_served(raise);
}

bool TCallOutCheckpoint::names_around(int depth, const TCallOutCheckpoint* from) {
  const call_out_state& s = g_call_outs;
  for (const TCallOutCheckpoint* c = from ? from->outer_ : s.top; c && c->depth_ >= depth; c = c->outer_)
    if (c->depth_ == depth && c->quiet_ == s.quiet && !(c->traits_ & kServesNothing)) return true;
  if (depth == 0) return false;
  const call_record& entry = s.calls[depth - 1];
  if (entry.quiet != s.quiet) return false;
  return entry.boundary || (entry.own && names_around(depth - 1, nullptr));
}

bool TCallOutCheckpoint::FinalAt(int depth, int quiet) {
  const TCallOutCheckpoint* c = g_call_outs.top;
  while (c && c->depth_ > depth) c = c->outer_;
  return c && c->depth_ == depth && c->quiet_ == quiet && c->final();
}

void TCallOutCheckpoint::AskAt(int depth) {
  const TCallOutCheckpoint* top = g_call_outs.top;
  while (top && top->depth_ > depth) top = top->outer_;
  for (const bool last : {false, true})
    for (const TCallOutCheckpoint* c = top; c && c->depth_ == depth; c = c->outer_) {
      if (((c->traits_ & kAskedLast) != 0) != last || c->quiet_ != g_call_outs.quiet || !c->broken()) continue;
      if (c->traits_ & kBoundary) c->raise();
      EndCode(depth, c, [c] { c->raise(); });
    }
}

void TCallOutCheckpoint::AskHandlingsInDestructor(int depth) {
  const call_out_state& s = g_call_outs;
  if (s.destructors == 0 || std::uncaught_exceptions() > 0) return;
  for (;;) {
    for (const TCallOutCheckpoint* c = s.top; c && c->depth_ >= depth; c = c->outer_)
      if (c->depth_ == depth && (c->traits_ & kBoundary) && c->quiet_ == s.quiet && c->broken()) c->raise();
    // The code at depth is an object's handling of a call made inside it (a
    // window procedure run by Perform, a listener told): it stops where the
    // call was made once its object went.
    if (depth == 0 || FinalAt(depth, s.quiet)) return;
    const call_record& running = s.calls[depth - 1];
    if (running.quiet != s.quiet) return;
    if (running.handling && running.callee_set && running.callee_set->broken()) throw THandlingEnded{depth - 1};
    // A callback the code below made for itself is that code's own: asked
    // as that code.
    if (!running.own) return;
    --depth;
  }
}

void TCallOutCheckpoint::Ask() {
  if (TInDestructor::AskingWaits()) return AskHandlingsInDestructor(g_call_outs.depth);
  TInDestructor::TakeEnding();
  AskAt(g_call_outs.depth);
}

unsigned long TCallOutCheckpoint::Activation() {
  const call_out_state& s = g_call_outs;
  if (s.depth > 0) return s.calls[s.depth - 1].serial;
  // Outside every call out: only the frames of an operation tell one from
  // the next.
  const TCallOutCheckpoint* c = s.top;
  return c ? c->serial_ : 0;
}

bool TCallOutCheckpoint::Running(int depth, unsigned long serial) {
  const call_out_state& s = g_call_outs;
  if (serial == 0 || depth != s.depth) return false;
  if (depth > 0) return s.calls[depth - 1].serial == serial;
  for (const TCallOutCheckpoint* c = s.top; c; c = c->outer_)
    if (c->serial_ == serial) return true;
  return false;
}

namespace {

// Sets named for call records, used again once their calls returned.
thread_local std::vector<TServedSet*>* spare_sets = nullptr;

struct kept_callable {
  std::shared_ptr<const void> callable;
  int depth;
};
// Callables dropped while they ran, each kept until the call out that runs
// it (the outermost, by its depth) returns.
thread_local std::vector<kept_callable>* kept_callables = nullptr;

// Gives back the thread's call records and sets when it ends.
struct calls_at_exit {
  calls_at_exit() = default;
  calls_at_exit(const calls_at_exit&) = delete;
  calls_at_exit& operator=(const calls_at_exit&) = delete;
  ~calls_at_exit() {
    delete kept_callables;
    kept_callables = nullptr;
    if (spare_sets)
      for (TServedSet* set : *spare_sets) delete set;
    delete spare_sets;
    spare_sets = nullptr;
    delete[] g_call_outs.calls;
    g_call_outs.calls = nullptr;
    g_call_outs.capacity = 0;
  }
};

void clean_up_at_exit() { static thread_local calls_at_exit at_exit; }

TServedSet* take_set() {
  if (spare_sets && !spare_sets->empty()) {
    TServedSet* set = spare_sets->back();
    spare_sets->pop_back();
    return set;
  }
  return new TServedSet();
}

void give_back(TServedSet* set) {
  set->clear();
  clean_up_at_exit();
  if (!spare_sets) spare_sets = new std::vector<TServedSet*>();
  spare_sets->push_back(set);
}

void name_record(int depth) {
  call_record& r = g_call_outs.calls[depth];
  if (r.callee) {
    r.callee_set = take_set();
    r.callee_naming(*r.callee_set, r.callee);
  }
  if ((!r.sender && !r.owner) || TCallOutCheckpoint::FinalAt(depth, r.quiet)) return;
  r.set = take_set();
  if (r.sender) ServeCaller(*r.set, r.sender);
  if (r.owner) ServeCaller(*r.set, r.owner);
}

bool broken(const TServedSet* set, int quiet) { return set && quiet == g_call_outs.quiet && set->broken(); }

// Asks what the code at level serves (the current depth, or one whose
// calls out are its own code's), innermost first: the checkpoints opened
// there, what its call out that returned serves (caller: that call's
// record), and the code it is: a window message's handling, a component's
// handling of a notice, or the own code of the level below.
void ask_level(int level, const call_record* caller) {
  TCallOutCheckpoint::AskAt(level);
  if (caller && broken(caller->set, caller->quiet)) {
    const TServedSet* set = caller->set;
    TCallOutCheckpoint::EndCode(level, nullptr, [set] { set->raise(); });
  }
  // Code that told of the end of its work asks for itself what went, and
  // so for the code it is part of, until it returns to that code.
  if (level == 0 || TCallOutCheckpoint::FinalAt(level, g_call_outs.quiet)) return;
  const call_record& running = g_call_outs.calls[level - 1];
  if (running.callee && broken(running.callee_set, running.quiet)) {
    if (running.handling) throw THandlingEnded{level - 1};
    const TServedSet* set = running.callee_set;
    TCallOutCheckpoint::EndCode(level, nullptr, [set] { set->raise(); });
  }
  if (running.own) ask_level(level - 1, &running);
}

void release_callables(int depth) {
  if (!kept_callables) return;
  // Their captures may free objects in turn: taken off the list first.
  std::vector<std::shared_ptr<const void>> going;
  for (auto it = kept_callables->begin(); it != kept_callables->end();)
    if (it->depth == depth) {
      going.push_back(std::move(it->callable));
      it = kept_callables->erase(it);
    } else {
      ++it;
    }
}

}  // namespace

void TCallOutCheckpoint::NameAll() {
  call_out_state& s = g_call_outs;
  TCallOutCheckpoint* c = s.unnamed;
  s.unnamed = nullptr;
  for (; c; c = c->next_unnamed_) {
    c->unnamed_ = false;
    c->name();
  }
  for (int depth = s.named; depth < s.depth; ++depth) name_record(depth);
  s.named = s.depth;
}

void TCallOutCheckpoint::AskCode() {
  if (TInDestructor::AskingWaits()) return AskHandlingsInDestructor(g_call_outs.depth);
  ask_level(g_call_outs.depth, nullptr);
}

void TCallOutCheckpoint::after_final(int depth) {
  if (depth != g_call_outs.depth) return;
  if (TInDestructor::AskingWaits()) return AskHandlingsInDestructor(depth);
  ask_level(depth, nullptr);
}

void TCallOut::grow() {
  clean_up_at_exit();
  call_out_state& s = g_call_outs;
  const int capacity = s.capacity ? s.capacity * 2 : 64;
  auto* calls = new call_record[static_cast<size_t>(capacity)]();
  std::copy(s.calls, s.calls + s.capacity, calls);
  delete[] s.calls;
  s.calls = calls;
  s.capacity = capacity;
}

void TCallOut::left(int depth, bool ask) {
  call_out_state& s = g_call_outs;
  call_record& r = s.calls[depth];
  // Let go once asked, also when asking ends the caller.
  struct let_go {
    call_record& r;
    int depth;
    ~let_go() {
      call_out_state& state = g_call_outs;
      if (state.named > depth) state.named = depth;
      if (TServedSet* set = r.set) {
        r.set = nullptr;
        give_back(set);
      }
      if (TServedSet* set = r.callee_set) {
        r.callee_set = nullptr;
        give_back(set);
      }
      if (r.kept) {
        r.kept = false;
        release_callables(depth);
      }
    }
  } release{r, depth};
  if (!ask) return;
  if (TInDestructor::AskingWaits()) return TCallOutCheckpoint::AskHandlingsInDestructor(depth);
  ask_level(depth, &r);
}

namespace {

// The ending found for the code around the outermost destructor, raised
// at the first point that code can take it.
struct pending_ending {
  std::exception_ptr ending;
  int depth;
  int quiet;
  // The activation of depth it is for (its call out's serial; 0 at depth 0).
  unsigned long activation;
  // The innermost checkpoint of that code then (0: none): the ending goes
  // with it when it closes.
  unsigned long anchor;
};
thread_local pending_ending* pending = nullptr;

unsigned long activation_of(int depth) { return depth > 0 ? g_call_outs.calls[depth - 1].serial : 0; }

void drop_pending() {
  g_call_outs.pending = false;
  pending->ending = nullptr;
}

[[noreturn]] void raise_pending() {
  const std::exception_ptr ending = std::move(pending->ending);
  drop_pending();
  raise_served([&ending] { std::rethrow_exception(ending); });
}

bool can_take() { return g_call_outs.destructors == 0 && std::uncaught_exceptions() == 0; }

}  // namespace

void TInDestructor::AskAround() noexcept {
  call_out_state& s = g_call_outs;
  s.unasked = false;
  if (std::uncaught_exceptions() > 0) return;
  try {
    ask_level(s.depth, nullptr);
  } catch (...) {
    unsigned long anchor = 0;
    for (const TCallOutCheckpoint* c = s.top; c && c->depth_ >= s.depth && !anchor; c = c->outer_)
      if (c->depth_ == s.depth && c->quiet_ == s.quiet) anchor = c->serial_;
    if (!pending) pending = new pending_ending();
    *pending = {std::current_exception(), s.depth, s.quiet, activation_of(s.depth), anchor};
    s.pending = true;
  }
}

void TInDestructor::take_ending() {
  const call_out_state& s = g_call_outs;
  if (!s.pending) return TCallOutCheckpoint::AskHandlingsInDestructor(s.depth);
  if (!can_take() || pending->depth != s.depth || pending->quiet != s.quiet) return;
  if (pending->activation != activation_of(s.depth)) {
    drop_pending();
    return;
  }
  raise_pending();
}

void TCallOutCheckpoint::closing_with_ending() {
  if (depth_ != pending->depth || quiet_ != pending->quiet || serial_ < pending->anchor) return;
  if (pending->activation != activation_of(depth_) || (!can_take() && serial_ == pending->anchor)) {
    drop_pending();
    return;
  }
  if (can_take()) raise_pending();
}

bool TCallOut::lost_callee() const {
  if (!counted_ || HandlingApplicationError()) return false;
  const call_record& r = g_call_outs.calls[depth_];
  if (!r.callee_set || !r.callee_set->broken()) return false;
  try {
    throw;
  } catch (const Exception&) {
    return true;
  } catch (...) {
    return false;
  }
}

bool KeepWhileRunning(std::shared_ptr<const void>& callable) {
  call_out_state& s = g_call_outs;
  for (int depth = 0; depth < s.depth; ++depth) {
    call_record& r = s.calls[depth];
    if (r.callable != callable.get()) continue;
    clean_up_at_exit();
    if (!kept_callables) kept_callables = new std::vector<kept_callable>();
    kept_callables->push_back({std::move(callable), depth});
    r.kept = true;
    // The calls running now let go of it as they return.
    ++s.changes;
    return true;
  }
  return false;
}

void TServedSet::add_more(const entry& e) {
  if (!more_) more_ = std::make_unique<std::vector<entry>>();
  more_->push_back(e);
}

void TServedSet::clear_more() {
  std::unique_ptr<std::vector<entry>> more = std::move(more_);
  for (const entry& e : *more) Unwatch(e.state);
}

const TServedSet::entry* TServedSet::first_broken() const {
  for (size_t i = 0; i < count_; ++i)
    if (gone(entries_[i])) return &entries_[i];
  if (more_)
    for (const entry& e : *more_)
      if (gone(e)) return &e;
  return nullptr;
}

void TServedSet::raise() const {
  const entry* e = first_broken();
  const std::string name = e ? KeptClassName(e->state) : std::string();
  raise_served([&] {
    if (e && e->raise) e->raise(e->err, name.c_str());
    throw EInvalidOperation(SFreedByCalledCode, {AnsiString(name)});
  });
}

void EndOperationFor(const TObjectState* state) {
  TCallOutCheckpoint::EndCode(g_call_outs.depth, nullptr, [state] {
    throw EInvalidOperation(SFreedByCalledCode, {AnsiString(KeptClassName(state))});
  });
}

size_t KeptCount() {
  return KeptObjectCount() + (kept_callables ? kept_callables->size() : 0);
}
