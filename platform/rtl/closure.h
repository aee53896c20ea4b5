// Method closures: TClosure<R(Args...)> is an event handler slot, either a
// member function bound to its object (comparable: two closures of the same
// object and method are equal, as handler identity requires) or any other
// callable (equal only to its own copies). An empty closure tests false; a
// closure is a value, so a previous handler can be saved and restored.
//
// Calling a closure is a call out (call_out.h): the code it runs may free
// what called it. The callable stays alive until it returns, whoever drops
// the closure meanwhile, and goes as soon as it returned. The code that fires it is served while it runs:
// the object passed first (the sender, when the first parameter points to an
// object of the model) and the closure's owner (an event slot made with
// TClosure(owner) names the object it belongs to), each with what it rests
// on (TObject::RestsOn). When one of them went or was closed, the call ends
// the firing code (call_out.h says how), which so never reads what went.
// An error that leaves a callable that is not the library's own code is the
// application's (call_out.h).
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

class TMetaClass;
class TObject;

// Whether cls is a class that the library publishes (its ZERVA_PUBLISHED
// is compiled in the library): its member functions are the library's own
// code (tobject.cpp).
bool IsLibraryClass(const TMetaClass* cls);


namespace closure_detail {

template <class T>
const TObject* receiver_of(T* object) {
  if constexpr (std::is_base_of_v<TObject, T>)
    return object;
  else
    return nullptr;
}

template <class... A>
struct first_object {
  static constexpr bool value = false;
};
template <class First, class... Rest>
struct first_object<First, Rest...> {
  using pointee = std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<First>>>;
  static constexpr bool value = std::is_pointer_v<std::remove_reference_t<First>> && std::is_class_v<pointee> &&
                                std::is_base_of_v<TObject, pointee>;
};

template <class... A>
struct transparent {
  static constexpr bool value = false;
};
// A window procedure (its message type says so) is the window's own
// handling, not code of its own.
template <class First, class... Rest>
  requires requires { typename std::remove_cvref_t<First>::transparent_call_out; }
struct transparent<First, Rest...> {
  static constexpr bool value = true;
};

template <class First, class... Rest>
const TObject* first_of(First&& first, Rest&&...) {
  return first;
}

// Whether the member functions of U are the library's own code: U is a
// class the library publishes (its own ZERVA_CLASS, not one it inherits),
// or a class of the library that is not published and says so with
// "using TLibraryCode = U;".
template <class U>
bool library_code() {
  if constexpr (requires { typename U::TLibraryCode; }) {
    if constexpr (std::is_same_v<typename U::TLibraryCode, U>) return true;
  }
  if constexpr (requires { &U::ClassType; }) {
    if constexpr (std::is_same_v<decltype(&U::ClassType), TMetaClass* (U::*)() const>)
      return IsLibraryClass(U::StaticClass());
  }
  return false;
}

}  // namespace closure_detail

class TMethodImpl {
 public:
  TMethodImpl(const TMethodImpl&) = delete;
  TMethodImpl& operator=(const TMethodImpl&) = delete;
  virtual ~TMethodImpl() = default;
  virtual bool Same(const TMethodImpl& other) const = 0;
  virtual const std::type_info& Signature() const = 0;
  // The bound object, null for other callables.
  virtual const void* Data() const { return nullptr; }
  // The object of the model whose member function is bound, else null: the
  // code it runs is that object's, served while it runs.
  const TObject* Receiver() const { return receiver_; }

 protected:
  // library: the callable is the library's own code (closure_detail::
  // library_code); anything else a closure runs (a lambda, a function, a
  // member function of a class of the application's) is the application's,
  // and an error that leaves it is the application's (call_out.h).
  explicit TMethodImpl(const TObject* receiver = nullptr, bool library = false)
      : receiver_(receiver), library_(library) {}
  // A callable made by code that calls out is that code's own when that
  // code calls it back while it still runs (a callback made for itself).
  void made_here() {
    made_depth_ = g_call_outs.depth;
    made_in_ = TCallOutCheckpoint::Activation();
  }

 private:
  template <class>
  friend class TClosure;
  const TObject* receiver_;
  int made_depth_ = 0;
  bool library_;
  unsigned long made_in_ = 0;
};

// Every event slot holds one, so it is the callable alone: the object bound
// is asked of the callable. A callable whose last holder drops it while it
// runs is kept until that call returns. Any other holder (a copy made to
// call it, a property value) keeps it meanwhile, so dropping one of them
// keeps nothing.
struct TMethod {
  std::shared_ptr<const TMethodImpl> Impl;

  TMethod() = default;
  TMethod(const TMethod&) = default;
  TMethod(TMethod&&) noexcept = default;
  // The callable replaced goes as a dropped one.
  TMethod& operator=(TMethod other) noexcept {
    std::swap(Impl, other.Impl);
    return *this;
  }
  ~TMethod() {
    if (Impl && g_call_outs.depth > 0 && Impl.use_count() == 1) [[unlikely]] keep();
  }

  explicit operator bool() const { return Impl != nullptr; }
  const void* Data() const { return Impl ? Impl->Data() : nullptr; }
  friend bool operator==(const TMethod& a, const TMethod& b) {
    if (!a.Impl || !b.Impl) return !a.Impl && !b.Impl;
    return a.Impl == b.Impl || a.Impl->Same(*b.Impl);
  }

 private:
  void keep() noexcept {
    std::shared_ptr<const void> callable = std::move(Impl);
    KeepWhileRunning(callable);
  }
};

template <class Sig>
class TClosure;

template <class R, class... A>
class TClosure<R(A...)> {
 public:
  using Signature = R(A...);
  TClosure() = default;
  TClosure(std::nullptr_t) {}
  // An event slot of owner: a call serves owner; assigning another handler
  // keeps it.
  explicit TClosure(const TObject* owner) : owner_(owner) {}
  // method may belong to a base class of T.
  template <class T, class U>
    requires std::is_base_of_v<U, T>
  TClosure(T* object, R (U::*method)(A...)) {
    U* base = object;
    method_.Impl = std::make_shared<Bound<U>>(base, method);
  }
  template <class F>
    requires(std::is_invocable_r_v<R, F&, A...> && !std::is_same_v<std::decay_t<F>, TClosure>)
  TClosure(F f) {
    method_.Impl = std::make_shared<Free>(std::function<R(A...)>(std::move(f)));
  }
  TClosure(const TClosure& other) : method_(other.method_), owner_(other.owner_) {}
  TClosure(TClosure&& other) noexcept : method_(std::move(other.method_)), owner_(other.owner_) {}
  // An event slot keeps its owner whatever handler it is given.
  TClosure& operator=(const TClosure& other) {
    method_ = other.method_;
    return *this;
  }
  TClosure& operator=(TClosure&& other) noexcept {
    method_ = std::move(other.method_);
    return *this;
  }

  // Empty when m is empty or has another signature.
  static TClosure FromMethod(const TMethod& m) {
    TClosure c;
    if (m.Impl && m.Impl->Signature() == typeid(R(A...))) c.method_ = m;
    return c;
  }
  const TMethod& Method() const { return method_; }

  explicit operator bool() const { return static_cast<bool>(method_); }
  // Nothing of the closure is read once the callable runs: it may have gone.
  // A callable bound to a member function of an object of the model runs
  // that object's handling of the call: when the object, or what it rests
  // on, goes or is closed meanwhile, the handling stops quietly here and the
  // caller goes on (an answer is then the value-initialized one).
  // A window procedure's call is the control's handling of a window
  // message: what ends code of it ends that handling alone (call_out.h).
  R operator()(A... args) const { return call(closure_detail::transparent<A...>::value, std::forward<A>(args)...); }
  // Tells the bound object of a notice (a listener of a chain): as a call,
  // but what ends code of the object's handling of it ends that handling
  // alone, and the code that told it goes on.
  R Tell(A... args) const { return call(true, std::forward<A>(args)...); }
  const void* Data() const { return method_.Data(); }
  const TObject* Receiver() const { return method_.Impl ? method_.Impl->Receiver() : nullptr; }

  friend bool operator==(const TClosure& a, const TClosure& b) { return a.method_ == b.method_; }

 private:
  R call(bool boundary, A... args) const {
    const TMethodImpl* impl = method_.Impl.get();
    const Callable& callable = static_cast<const Callable&>(*impl);
    const TObject* sender = nullptr;
    if constexpr (closure_detail::first_object<A...>::value) sender = closure_detail::first_of(args...);
    const bool own = impl->made_in_ != 0 && TCallOutCheckpoint::Running(impl->made_depth_, impl->made_in_);
    const bool application = !own && !impl->library_;
    TCallOut out(sender, owner_, impl, impl->receiver_, &ServeCaller, own, closure_detail::transparent<A...>::value,
                 true, boundary);
    if constexpr (std::is_void_v<R>) {
      try {
        callable.Call(std::forward<A>(args)...);
      } catch (const THandlingEnded& ended) {
        if (!out.ends(ended)) throw;
      } catch (...) {
        if (application) MarkApplicationError();
        throw;
      }
      out.returned();
    } else {
      R result{};
      try {
        result = callable.Call(std::forward<A>(args)...);
      } catch (const THandlingEnded& ended) {
        if (!out.ends(ended)) throw;
      } catch (...) {
        if (application) MarkApplicationError();
        throw;
      }
      out.returned();
      return result;
    }
  }

  class Callable : public TMethodImpl {
   public:
    explicit Callable(const TObject* receiver = nullptr, bool library = false) : TMethodImpl(receiver, library) {}
    virtual R Call(A... args) const = 0;
    const std::type_info& Signature() const override { return typeid(R(A...)); }
  };

  template <class T>
  class Bound final : public Callable {
   public:
    Bound(T* object, R (T::*method)(A...))
        : Callable(closure_detail::receiver_of(object), closure_detail::library_code<T>()),
          object_(object),
          method_(method) {}
    R Call(A... args) const override { return (object_->*method_)(std::forward<A>(args)...); }
    const void* Data() const override { return object_; }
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
    explicit Free(std::function<R(A...)> f) : f_(std::move(f)) { this->made_here(); }
    R Call(A... args) const override { return f_(std::forward<A>(args)...); }
    bool Same(const TMethodImpl& other) const override { return &other == this; }

   private:
    std::function<R(A...)> f_;
  };

  TMethod method_;
  const TObject* owner_ = nullptr;
};
