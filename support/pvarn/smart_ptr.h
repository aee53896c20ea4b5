// Counting pointers to counted objects and single-owner pointers.
//
// PTDirectSmartPtr<T> holds a T that derives from PTRefCountImp (the count is
// T's own). PTIndirectSmartPtr<T> keeps the count in a separate counted box
// that owns a plain T. PTSafePtr owns one object (ScalarPtr) or an array
// (VectorPtr). Each pointer is exactly one pointer wide. A pointer object must
// not be assigned on one thread while another reads it.
#pragma once

#include <utility>

#include "support/pvarn/ref_counted.h"

template <class T, class Imp>
class PTDirectObjRef {
 public:
  using element_type = T;
  explicit PTDirectObjRef(T* p = nullptr) : p_(p) { acquire(p_); }
  T* get() const { return p_; }
  PRefBase* base() const { return p_; }
  static void acquire(T* p) {
    if (p) static_cast<Imp*>(p)->increment();
  }
  static void release(T* p) {
    if (p) static_cast<Imp*>(p)->decrement();
  }
  void swap_target(T* p) { p_ = p; }
  T* target() const { return p_; }

 private:
  T* p_;
};

template <class T, class Counter>
class PTIndirectObjRef {
 public:
  using element_type = T;
  // The counted box that owns the T.
  class RefCount : public PTRefCountImp<Counter> {
   public:
    explicit RefCount(T* p) : p(p) {}
    ~RefCount() override { delete p; }
    RefCount(const RefCount&) = delete;
    RefCount& operator=(const RefCount&) = delete;
    T* p;
  };

  explicit PTIndirectObjRef(T* p = nullptr) : box_(p ? new RefCount(p) : nullptr) {
    acquire(box_);
  }
  T* get() const { return box_ ? box_->p : nullptr; }
  PRefBase* base() const { return box_; }
  static void acquire(RefCount* b) {
    if (b) b->increment();
  }
  static void release(RefCount* b) {
    if (b) b->decrement();
  }
  void swap_target(RefCount* b) { box_ = b; }
  RefCount* target() const { return box_; }

 private:
  RefCount* box_;
};

// Common base of the counting pointers; R is the reference it holds.
template <class R>
class PTSPBase {
 public:
  using element_type = typename R::element_type;

  PTSPBase() : ref_(nullptr) {}
  explicit PTSPBase(element_type* p) : ref_(p) {}
  PTSPBase(const PTSPBase& other) : ref_(nullptr) {
    R::acquire(other.ref_.target());
    ref_.swap_target(other.ref_.target());
  }
  PTSPBase(PTSPBase&& other) noexcept : ref_(nullptr) {
    ref_.swap_target(other.ref_.target());
    other.ref_.swap_target(nullptr);
  }
  ~PTSPBase() { reset(); }

  PTSPBase& operator=(const PTSPBase& other) {
    auto* target = other.ref_.target();
    if (target != ref_.target()) {
      R::acquire(target);
      auto* old = ref_.target();
      R::release(old);
      ref_.swap_target(target);
    }
    return *this;
  }
  PTSPBase& operator=(PTSPBase&& other) noexcept {
    if (this != &other) {
      auto* old = ref_.target();
      ref_.swap_target(other.ref_.target());
      other.ref_.swap_target(nullptr);
      R::release(old);  // also right when both held the same target: two counts become one
    }
    return *this;
  }

  // Releases the held object; at count 0 it is deleted.
  void reset() {
    auto* old = ref_.target();
    ref_.swap_target(nullptr);
    R::release(old);
  }

  element_type* get() const { return ref_.get(); }
  element_type* operator->() const { return ref_.get(); }
  element_type& operator*() const { return *ref_.get(); }
  explicit operator bool() const { return ref_.get() != nullptr; }

  // 0 for a null pointer or an object kept at zero; otherwise its count.
  int instances() const {
    const PRefBase* b = ref_.base();
    if (!b || b->keep_on_zero()) return 0;
    return b->refcount();
  }

  friend bool operator==(const PTSPBase& a, const PTSPBase& b) { return a.get() == b.get(); }

 private:
  R ref_;
};

template <class T>
class PTDirectSmartPtr : public PTSPBase<PTDirectObjRef<T, PTRefCountImp<PInterlockedCounter>>> {
  using Base = PTSPBase<PTDirectObjRef<T, PTRefCountImp<PInterlockedCounter>>>;

 public:
  PTDirectSmartPtr() = default;
  PTDirectSmartPtr(T* p) : Base(p) {}  // NOLINT: implicit from raw, as the engine uses it
  PTDirectSmartPtr& operator=(T* p) {
    Base::operator=(PTDirectSmartPtr(p));
    return *this;
  }
  using Base::operator=;
};

template <class T>
class PTIndirectSmartPtr : public PTSPBase<PTIndirectObjRef<T, PInterlockedCounter>> {
  using Base = PTSPBase<PTIndirectObjRef<T, PInterlockedCounter>>;

 public:
  PTIndirectSmartPtr() = default;
  explicit PTIndirectSmartPtr(T* p) : Base(p) {}
  using Base::operator=;
};

namespace pvarn {
struct ScalarPtr {
  template <class T>
  static void destroy(T* p) { delete p; }
};
struct VectorPtr {
  template <class T>
  static void destroy(T* p) { delete[] p; }
};
}  // namespace pvarn

// Single owner of one object or an array; not copyable.
template <class T, class Policy = pvarn::ScalarPtr>
class PTSafePtr {
 public:
  explicit PTSafePtr(T* p = nullptr) : p_(p) {}
  PTSafePtr(PTSafePtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  PTSafePtr& operator=(PTSafePtr&& other) noexcept {
    if (this != &other) reset(std::exchange(other.p_, nullptr));
    return *this;
  }
  PTSafePtr(const PTSafePtr&) = delete;
  PTSafePtr& operator=(const PTSafePtr&) = delete;
  ~PTSafePtr() { reset(); }

  // The held pointer reads the new value before the old object is deleted.
  void reset(T* p = nullptr) {
    T* old = p_;
    p_ = p;
    if (old) Policy::destroy(old);
  }
  T* release() { return std::exchange(p_, nullptr); }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  T& operator[](std::size_t i) const { return p_[i]; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_;
};

template <class T>
class PTVSafePtr : public PTSafePtr<T, pvarn::VectorPtr> {
 public:
  using PTSafePtr<T, pvarn::VectorPtr>::PTSafePtr;
};
