// Counted objects: the base of every shared engine and type-system object.
//
// A counted object carries its own reference count, starts at 0 and deletes
// itself when the last counting pointer lets go. Counts change atomically, so
// shared objects may be released on any thread. Copying a counted object gives
// the copy a fresh count of 0.
#pragma once

#include <atomic>

// Counter policy: atomic increment and decrement, plain read.
struct PInterlockedCounter {
  static int inc(int& count) {
    return std::atomic_ref<int>(count).fetch_add(1, std::memory_order_acq_rel) + 1;
  }
  static int dec(int& count) {
    return std::atomic_ref<int>(count).fetch_sub(1, std::memory_order_acq_rel) - 1;
  }
  static int get(const int& count) {
    return std::atomic_ref<int>(const_cast<int&>(count)).load(std::memory_order_acquire);
  }
};

// Root of counted objects.
class PRefBase {
 public:
  virtual ~PRefBase() = default;
  // When true the object is neither deleted at count 0 nor treated as shared.
  virtual bool keep_on_zero() const { return false; }
  virtual int refcount() const { return 0; }

 protected:
  PRefBase() = default;
  PRefBase(const PRefBase&) = default;
  PRefBase& operator=(const PRefBase&) = default;
};

// Counter part: calls its actions when the count arrives at 0.
template <class Counter>
class PTActiveInstCounter {
 public:
  virtual ~PTActiveInstCounter() = default;

  int increment() {
    const int n = Counter::inc(count_);
    return n == 0 ? on_inc(0) : n;
  }
  int decrement() {
    const int n = Counter::dec(count_);
    return n == 0 ? on_zero(0) : n;
  }

 protected:
  PTActiveInstCounter() = default;
  // The count is never copied: a copy starts again at 0.
  PTActiveInstCounter(const PTActiveInstCounter&) : count_(0) {}
  PTActiveInstCounter& operator=(const PTActiveInstCounter&) { return *this; }

  virtual int on_inc(int n) = 0;
  virtual int on_zero(int n) = 0;

  int count_ = 0;
};

// Base of every counted class: deletes itself when its count returns to 0.
template <class Counter>
class PTRefCountImp : public PRefBase, public PTActiveInstCounter<Counter> {
 public:
  int refcount() const override { return Counter::get(this->count_); }

 protected:
  PTRefCountImp() = default;
  PTRefCountImp(const PTRefCountImp&) = default;
  PTRefCountImp& operator=(const PTRefCountImp&) = default;

  int on_zero(int n) override {
    if (!keep_on_zero()) delete this;
    return n;
  }
  int on_inc(int n) override { return n; }
};

using PRefCounted = PTRefCountImp<PInterlockedCounter>;
