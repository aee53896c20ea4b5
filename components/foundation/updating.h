// Update brackets as scope objects: TUpdating<T> calls T's BeginUpdate on
// construction and its EndUpdate on destruction (an exception of EndUpdate
// propagates), unless the target, an object of the model, was freed
// meanwhile by code the scope called. The closing runs as a destructor
// does: what the code it calls frees ends nothing there, and the code
// around takes that ending right after the scope (TInDestructor::TakeEnding).
// TCountedLock is a counter used as a re-entrancy lock: code
// that must not run re-entrantly returns early while it is above 0.
#pragma once

#include <type_traits>

#include "platform/classes/tobject.h"

template <class T>
class TStartStop {
 public:
  explicit TStartStop(T* target) : target_(target) {
    if constexpr (std::is_base_of_v<TObject, T>) target_flag_ = TGoingFlag(target);
    if (target_) target_->BeginUpdate();
  }
  TStartStop(const TStartStop&) = delete;
  TStartStop& operator=(const TStartStop&) = delete;
  ~TStartStop() noexcept(false) {
    if (!target_ || target_flag_.destroyed()) return;
    const TInDestructor in_destructor;
    target_->EndUpdate();
  }

 private:
  T* target_;
  TGoingFlag target_flag_;
};

template <class T>
using TUpdating = TStartStop<T>;

class TCountedLock {
 public:
  void BeginUpdate() { ++count_; }
  void EndUpdate() { --count_; }
  bool locked() const { return count_ > 0; }
  int count() const { return count_; }

 private:
  int count_ = 0;
};
