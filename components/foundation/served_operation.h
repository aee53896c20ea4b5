// An operation that calls out (listeners, events, the stopwatch's observer,
// callbacks) and serves components or items: each time a call out made from
// within the operation returns, the operation checks that what it serves is
// still there (and, for what it needs active, still in the activation it found);
// otherwise it ends there with the error given for that object, before the
// library reads anything that went.
//
// A component told of a change (a listener of another's chain) handles the
// notice with Handle: when the component itself is freed meanwhile, the
// handling just stops, and the sender's operation goes on if it can.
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

  // Runs body on behalf of component, told of a change: stops quietly (no
  // error) once component is freed during a call out of body, or once code
  // inside it can go no further because what that code serves went (the
  // component's code calling another's: call_out.cpp's boundaries).
  template <class Body>
  static void Handle(const TObject* component, Body&& body) {
    handle(component, nullptr, nullptr, std::forward<Body>(body));
  }
  // As Handle, and body also stops once component, active now, is closed
  // or opened again: code that reads what its activation made. Answers
  // whether body ran to its end. T has activation() (0 while inactive).
  template <class T, class Body>
  static bool HandleInActivation(const T* component, Body&& body) {
    return handle(
        component, component,
        [](const void* o) -> unsigned long { return static_cast<const T*>(o)->activation(); },
        std::forward<Body>(body));
  }

 private:
  template <class Body>
  static bool handle(const TObject* component, const void* object, TServedSet::TActivation activation,
                     Body&& body) {
    bool ended = false;
    {
      THandling handling(component, object, activation);
      try {
        std::forward<Body>(body)();
      } catch (const THandling::TEnded& e) {
        if (e.handling != &handling) throw;
        ended = true;
      }
    }
    // The code that told the component may have lost what it serves.
    if (ended) TCallOutCheckpoint::AskCode();
    return !ended;
  }

  class THandling : public TCallOutCheckpoint {
   public:
    struct TEnded {
      const THandling* handling;
    };
    THandling(const TObject* component, const void* object, TServedSet::TActivation activation)
        : TCallOutCheckpoint(kBoundary),
          component_(component),
          object_(object),
          activation_(activation),
          found_(activation ? activation(object) : 0) {}
    bool broken() const override {
      return component_.going() || (activation_ && activation_(object_) != found_);
    }
    [[noreturn]] void raise() const override { throw TEnded{this}; }

   private:
    TGoingFlag component_;
    const void* object_;
    TServedSet::TActivation activation_;
    unsigned long found_;
  };

  TServedSet set_;
};
