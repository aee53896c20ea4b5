// An operation that calls out (listeners, events, the stopwatch's observer,
// callbacks) and serves components or items: each time a call out made from
// within the operation returns, the operation checks that what it serves is
// still there (and, for what it needs active, still in the activation it found);
// otherwise it ends there with the error given for that object, before the
// library reads anything that went.
//
// A component told of a change (a listener of another's chain) handles the
// notice with HandleFor (tobject.h): when the component itself is freed
// meanwhile, the handling just stops, and the sender's operation goes on if
// it can.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "platform/classes/tobject.h"
#include "platform/rtl/call_out.h"

// Raises the component layer's state error err (the raise of served objects).
[[noreturn]] void RaiseStateError(int err, const char* class_name);

// What a component's code rests on: component (if not null) must stay and,
// while it is active, stay in that activation; err is raised otherwise.
template <class T>
void RestsOnComponent(TRestsOn& rests, const T* component, int err) {
  if (component && component->get_active())
    rests.serve_active(component, &RaiseStateError, err);
  else
    rests.serve(component, &RaiseStateError, err);
}

class TServedOperation : public TCallOutCheckpoint {
 public:
  TServedOperation() = default;

  // object (if not null) must stay; err is the message number raised when
  // it goes.
  void serve(const TObject* object, int err) { TRestsOn(set_).serve(object, &RaiseStateError, err); }
  // object must also stay active in the activation it is in now: closed or
  // reopened, the operation ends with err. T has activation(): a number of
  // the current activation, 0 while inactive.
  template <class T>
  void serve_active(const T* object, int err) {
    TRestsOn(set_).serve_active(object, &RaiseStateError, err);
  }
  // object must stay open, in whatever activation (a rebuild reopens it):
  // closed, the operation ends with err.
  template <class T>
  void serve_open(const T* object, int err) {
    TRestsOn(set_).serve_open(object, &RaiseStateError, err);
  }
  // The work is done: what the code told of it does now no longer ends the
  // operation, nor the calls it makes now.
  void done() {
    set_.clear();
    set_final();
  }

  // Raises at once if what is served went.
  void check() const {
    if (broken()) raise();
  }
  bool broken() const override { return set_.broken(); }
  [[noreturn]] void raise() const override { set_.raise(); }

 private:
  TServedSet set_;
};
