// TSafePointer: owns one object (TScalarPointer) or an array (TVectorPointer)
// and deletes it when it goes out of scope or is given another pointer. The
// guard holds null before the owned object's destructor runs, so code reached
// from that destructor never deletes it twice.
#pragma once

#include <type_traits>

#include "platform/classes/tobject.h"

struct TScalarPointer {
  template <class T>
  static void destroy(T* p) {
    if constexpr (std::is_base_of_v<TObject, T>) {
      p->Free();
    } else {
      delete p;
    }
  }
};

struct TVectorPointer {
  template <class T>
  static void destroy(T* p) {
    delete[] p;
  }
};

template <class T, class P = TScalarPointer>
class TSafePointer {
 public:
  explicit TSafePointer(T* p = nullptr) : p_(p) {}
  TSafePointer(const TSafePointer&) = delete;
  TSafePointer& operator=(const TSafePointer&) = delete;
  ~TSafePointer() { reset(nullptr); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // Takes p over; the previous object is deleted unless it is p itself.
  TSafePointer& operator=(T* p) {
    reset(p);
    return *this;
  }
 private:
  void reset(T* p) {
    if (p == p_) return;
    T* old = p_;
    p_ = p;
    if (old) P::destroy(old);
  }

  T* p_;
};

template <class T>
using TSafeVPointer = TSafePointer<T, TVectorPointer>;
