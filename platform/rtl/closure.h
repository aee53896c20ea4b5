// Method closures: TClosure<R(Args...)> is an event handler slot, either a
// member function bound to its object (comparable: two closures of the same
// object and method are equal, as handler identity requires) or any other
// callable (equal only to its own copies). An empty closure tests false; a
// closure is a value, so a previous handler can be saved and restored.
// Calling a closure is a call out (call_out.h): the code it runs may free
// what called it.
//
// TMethod is the untyped form that property tables read and write; a typed
// closure comes back from it only when the signatures agree.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/rtl/call_out.h"

class TMethodImpl {
 public:
  virtual ~TMethodImpl() = default;
  virtual bool Same(const TMethodImpl& other) const = 0;
  virtual const std::type_info& Signature() const = 0;
};

struct TMethod {
  std::shared_ptr<const TMethodImpl> Impl;
  const void* Data = nullptr;  // the bound object, null for other callables

  explicit operator bool() const { return Impl != nullptr; }
  friend bool operator==(const TMethod& a, const TMethod& b) {
    if (!a.Impl || !b.Impl) return !a.Impl && !b.Impl;
    return a.Impl == b.Impl || a.Impl->Same(*b.Impl);
  }
};

template <class Sig>
class TClosure;

template <class R, class... A>
class TClosure<R(A...)> {
 public:
  TClosure() = default;
  TClosure(std::nullptr_t) {}
  // method may belong to a base class of T.
  template <class T, class U>
    requires std::is_base_of_v<U, T>
  TClosure(T* object, R (U::*method)(A...)) {
    U* base = object;
    method_.Impl = std::make_shared<Bound<U>>(base, method);
    method_.Data = base;
  }
  template <class F>
    requires(std::is_invocable_r_v<R, F&, A...> && !std::is_same_v<std::decay_t<F>, TClosure>)
  TClosure(F f) {
    method_.Impl = std::make_shared<Free>(std::function<R(A...)>(std::move(f)));
  }

  // Empty when m is empty or has another signature.
  static TClosure FromMethod(const TMethod& m) {
    TClosure c;
    if (m.Impl && m.Impl->Signature() == typeid(R(A...))) c.method_ = m;
    return c;
  }
  const TMethod& Method() const { return method_; }

  explicit operator bool() const { return static_cast<bool>(method_); }
  R operator()(A... args) const {
    TCallOut out;
    const Callable& callable = static_cast<const Callable&>(*method_.Impl);
    if constexpr (std::is_void_v<R>) {
      callable.Call(std::forward<A>(args)...);
      out.returned();
    } else {
      R result = callable.Call(std::forward<A>(args)...);
      out.returned();
      return result;
    }
  }
  const void* Data() const { return method_.Data; }

  friend bool operator==(const TClosure& a, const TClosure& b) { return a.method_ == b.method_; }

 private:
  class Callable : public TMethodImpl {
   public:
    virtual R Call(A... args) const = 0;
    const std::type_info& Signature() const override { return typeid(R(A...)); }
  };

  template <class T>
  class Bound final : public Callable {
   public:
    Bound(T* object, R (T::*method)(A...)) : object_(object), method_(method) {}
    R Call(A... args) const override { return (object_->*method_)(std::forward<A>(args)...); }
    bool Same(const TMethodImpl& other) const override {
      auto* o = dynamic_cast<const Bound*>(&other);
      return o && o->object_ == object_ && o->method_ == method_;
    }

   private:
    T* object_;
    R (T::*method_)(A...);
  };

  class Free final : public Callable {
   public:
    explicit Free(std::function<R(A...)> f) : f_(std::move(f)) {}
    R Call(A... args) const override { return f_(std::forward<A>(args)...); }
    bool Same(const TMethodImpl& other) const override { return &other == this; }

   private:
    std::function<R(A...)> f_;
  };

  TMethod method_;
};
