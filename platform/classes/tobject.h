// TObject, the root of the object model, and TMetaClass, the class reference.
//
// Every class of the model declares itself with ZERVA_CLASS in its body and
// ZERVA_PUBLISHED in its source file; that gives it a class reference with its
// name, its parent, a factory (the constructor taking the owner, the
// collection, or nothing) and its published properties (prop_info.h):
//
//   class TFoo : public TComponent {
//     ZERVA_CLASS(TFoo, TComponent)
//    public:
//     explicit TFoo(TComponent* owner);
//     ...
//   };
//   ZERVA_PUBLISHED(TFoo, Property("Count", &TFoo::GetCount, &TFoo::SetCount).Default(0))
//
// Objects are destroyed with Free(): it runs BeforeDestruction while the object
// still has its full type (so overrides and notifications see the real class),
// then deletes it. delete runs BeforeDelete, then the destructors: a class
// whose objects must go alike however they are freed (collection items) runs
// its BeforeDestruction there. TOwnedPtr holds an object and frees it with
// Free().
//
// Code the library calls may free the object that called it. An object freed
// is destroyed at once (it leaves its owner, collection, indexes and chains);
// while something may still ask about it (a TGoingFlag taken of it, an open
// frame that serves it: its watchers) its memory is kept for them, and goes
// back when the last lets go. Nothing else of it may be read then (the
// sanitizer build poisons the rest). A call out serves the object that made
// it with what that object rests on (RestsOn).
//
// Class references, type descriptions and the class registry are made on
// first use and never destroyed, so objects that outlive main (or are freed
// from static destructors) can still ask for their class.
#pragma once

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/classes/prop_info.h"
#include "platform/classes/published_classes.h"
#include "platform/rtl/closure.h"

class TMetaClass {
 public:
  using TFactory = TObject* (*)(TObject* arg);

  // library: the class is the library's own (published in the library's
  // code, not the application's).
  TMetaClass(const char* name, TMetaClass* parent, TFactory factory, std::vector<TPropInfo> properties,
             bool library = false);
  TMetaClass(const TMetaClass&) = delete;
  TMetaClass& operator=(const TMetaClass&) = delete;

  const AnsiString& ClassName() const { return name_; }
  TMetaClass* ClassParent() const { return parent_; }
  // True for this class and every class derived from it.
  bool InheritsFrom(const TMetaClass* ancestor) const;
  const TTypeInfo* ClassInfo() const { return &info_; }
  // Published properties, inherited ones first.
  const std::vector<const TPropInfo*>& Properties() const { return all_; }
  const TPropInfo* FindProperty(const AnsiString& name) const;

  bool LibraryClass() const { return library_; }
  bool CanCreate() const { return factory_ != nullptr; }
  // A new instance from the class's constructor, given its TCreateArg (the
  // owner component, the collection, or nothing; arg of another kind is
  // passed as null), after its AfterConstruction.
  // EInvalidOperation for a class without a usable constructor.
  TObject* CreateInstance(TObject* arg = nullptr) const;

  template <class T>
  static TFactory FactoryOf();

 private:
  AnsiString name_;
  TMetaClass* parent_;
  TFactory factory_;
  std::vector<TPropInfo> own_;
  std::vector<const TPropInfo*> all_;
  TTypeInfo info_;
  bool library_;
};

class TObject;
class TGoingFlag;

// What a call out made by an object serves (RestsOn fills it).
class TRestsOn {
 public:
  explicit TRestsOn(TServedSet& set) : set_(&set) {}
  // Lists what is named instead, once each, in order.
  explicit TRestsOn(std::vector<const TObject*>& listed) : listed_(&listed) {}
  // object must stay; raise (null: the platform's error naming the class)
  // raises err when it goes.
  void serve(const TObject* object, TServedRaise raise = nullptr, int err = 0);
  // object must also stay in the activation it is in now: closed or
  // reopened, the call out ends. T has activation(): a number of the current
  // activation, 0 while inactive.
  template <class T>
  void serve_active(const T* object, TServedRaise raise, int err);
  // object must stay open, in whatever activation (a rebuild that closes and
  // reopens it keeps it): closed, the call out ends. T has get_active().
  template <class T>
  void serve_open(const T* object, TServedRaise raise, int err);

 private:
  template <class T>
  void serve_state(const T* object, TServedRaise raise, int err, unsigned long (*state)(const void*));
  // Adds object to the listing (asked only while listing: kept out of the
  // served path, which every call out takes).
  [[gnu::noinline]] void list(const TObject* object);

  TServedSet* set_ = nullptr;
  std::vector<const TObject*>* listed_ = nullptr;
};

template <class> inline constexpr bool kNeverTrue = false;

class TObject {
 public:
  TObject() = default;
  // An object deleted went through destroy; one held inside another object
  // or on the stack ends here.
  virtual ~TObject() {
    if (!(state_.flags & kDeleted)) ended_in_place();
  }
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  // What CreateInstance passes to the constructor: nothing here; the owner
  // for components, the collection for collection items.
  using TCreateArg = void;
  static TMetaClass* StaticClass();
  virtual TMetaClass* ClassType() const { return StaticClass(); }
  const AnsiString& ClassName() const { return ClassType()->ClassName(); }
  TMetaClass* ClassParent() const { return ClassType()->ClassParent(); }
  bool InheritsFrom(const TMetaClass* cls) const { return ClassType()->InheritsFrom(cls); }

  // Runs once CreateInstance has made the object, with its full type.
  virtual void AfterConstruction() {}
  // Runs while the object still has its full type, just before deletion.
  virtual void BeforeDestruction() {}
  // BeforeDestruction, then delete. Nothing for an object already going;
  // a delete while its own BeforeDestruction runs leaves it to this Free.
  void Free();
  // For code that object's going runs and that lost what it serves (went's
  // object): the going is not ended halfway; the Free that frees object
  // ends once it went, as EndOperation(went) would. False unless the Free
  // of object runs its BeforeDestruction. object is the flag of the object,
  // taken while it lived.
  static bool EndAfterGoing(const TGoingFlag& object, const TGoingFlag& went);
  // What the object's own code rests on while code it calls runs: itself
  // (the default) and, in classes that say so, the components it works
  // through (a grid's view, slice and cube). A call out it makes ends its
  // code when one of them went or was closed (closure.h). What an override
  // reads changes only after TCallOutCheckpoint::NoteChange(): a call out
  // names it at the first change, not before.
  virtual void RestsOn(TRestsOn& rests) const { rests.serve(this); }
  // delete runs BeforeDelete (unless Free ran BeforeDestruction), then the
  // destructors; the memory goes back once nothing can still ask about the
  // object (TGoingFlag). It goes back with the default alignment, so a class
  // of the model may not be aligned past it (ZERVA_CLASS refuses one).
  // Inline, so that the compiler sees the memory go back where new took it.
  static void operator delete(TObject* object, std::destroying_delete_t) {
    if (void* memory = destroy(object)) ::operator delete(memory);
  }
  // The memory of a construction that raised, and placement.
  static void operator delete(void* memory) noexcept;
  static void operator delete(void*, void*) noexcept {}
  // Both out of line, as a pair: a failed construction's memory may be kept.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  // Refuses a class aligned past the default, whatever macros it uses.
  template <class Never = void>
  static void* operator new(std::size_t size, std::align_val_t) {
    static_assert(kNeverTrue<Never>, "a class of the model may not be aligned past the default: "
                                     "objects of the model are freed with the default alignment");
    return ::operator new(size);
  }

 protected:
  // What delete runs in place of Free's BeforeDestruction: nothing here (the
  // destructors do the rest); an error could not keep the object, so none may
  // be passed on.
  virtual void BeforeDelete() noexcept {}
  // Makes delete run BeforeDelete: for classes that override it (called by
  // their constructors, so that the many that do not skip the call).
  void DeleteRunsBeforeDelete() { state_.flags |= kDeleteHook; }

 private:
  friend class TGoingFlag;
  friend class TRestsOn;
  // Takes object down for delete: the memory to give back now, or null
  // (deleted already, or kept while callers may still ask it).
  static void* destroy(TObject* object) noexcept;
  void ended_in_place() noexcept;
  enum : unsigned char { kGoing = 1, kPrepared = 2, kDeleted = 4, kDeleteHook = 8, kDestroyed = 16 };
  static_assert(kGoing == kObjectGoingBit && kDestroyed == kObjectDestroyedBit, "served sets read the same bits");
  // Watched through const objects too. The derived classes' first fields
  // take the bytes it leaves after its flags.
  [[no_unique_address]] mutable TObjectState state_;
};

// Whether an object is going, asked once it may have gone: taken while the
// object lives, it watches the object's state, which so stays readable
// where it lies however the object went (the object's type went with it).
class TGoingFlag {
 public:
  TGoingFlag() = default;
  explicit TGoingFlag(const TObject* object) : state_(object ? &object->state_ : nullptr) {
    if (state_) Watch(state_);
  }
  TGoingFlag(const TGoingFlag& other) : state_(other.state_) {
    if (state_) Watch(state_);
  }
  TGoingFlag(TGoingFlag&& other) noexcept : state_(other.state_) { other.state_ = nullptr; }
  TGoingFlag& operator=(TGoingFlag other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~TGoingFlag() {
    if (state_) Unwatch(state_);
  }

  bool going() const { return state_ && (state_->flags & TObject::kGoing) != 0; }
  // Whether its destructors have run (going() holds from the start of Free,
  // and while the destructors run).
  bool destroyed() const { return state_ && (state_->flags & TObject::kDestroyed) != 0; }
  // Where the state lies (null for no object).
  const TObjectState* where() const { return state_; }
  // going() and destroyed() of a flag taken now and dropped at once: object
  // is alive, or kept while something else watches it.
  static bool GoingNow(const TObject* object) { return object && (object->state_.flags & TObject::kGoing) != 0; }
  static bool DestroyedNow(const TObject* object) {
    return object && (object->state_.flags & TObject::kDestroyed) != 0;
  }

 private:
  TObjectState* state_ = nullptr;
};

// Undoes a step of an object's (a flag or a count set for the time of a
// call) as the scope ends, also when it ends by an error, unless the object
// went meanwhile: code it called may free it. The undoing raises nothing:
// what a call out of it frees ends the code around it afterwards.
template <class Undo>
class TUndoUnlessGone {
 public:
  TUndoUnlessGone(const TObject* object, Undo undo) : flag_(object), undo_(std::move(undo)) {}
  ~TUndoUnlessGone() {
    if (flag_.going()) return;
    const TInDestructor in_destructor;
    undo_();
  }
  TUndoUnlessGone(const TUndoUnlessGone&) = delete;
  TUndoUnlessGone& operator=(const TUndoUnlessGone&) = delete;

 private:
  TGoingFlag flag_;
  Undo undo_;
};

inline void TRestsOn::serve(const TObject* object, TServedRaise raise, int err) {
  if (!object) return;
  if (listed_) [[unlikely]]
    list(object);
  else
    set_->add(&object->state_, object, raise, err);
}

template <class T>
void TRestsOn::serve_active(const T* object, TServedRaise raise, int err) {
  serve_state(object, raise, err, [](const void* o) -> unsigned long { return static_cast<const T*>(o)->activation(); });
}

template <class T>
void TRestsOn::serve_open(const T* object, TServedRaise raise, int err) {
  serve_state(object, raise, err,
              [](const void* o) -> unsigned long { return static_cast<const T*>(o)->get_active() ? 1 : 0; });
}

template <class T>
void TRestsOn::serve_state(const T* object, TServedRaise raise, int err, unsigned long (*state)(const void*)) {
  if (!object) return;
  const TObject* base = object;
  if (listed_) [[unlikely]] {
    list(base);
    return;
  }
  set_->add(&base->state_, object, raise, err, state);
}

// Names object alone, not what it rests on (a TServedFrame's naming).
void ServeItself(TServedSet& set, const TObject* object);

// Opened by code that goes on after the call outs it makes: serves object
// with what it rests on (an operation the application called on a
// component serves that component), named at the first change. Broken, it
// ends that code as call_out.h says: quietly where a window message is
// handled at its depth, else with the first broken object's error.
class TServedFrame final : public TCallOutCheckpoint {
 public:
  // naming: what the operation's code rests on, when it differs from what
  // the object's code does at large (RestsOn).
  explicit TServedFrame(const TObject* object, TServedNaming naming = &ServeCaller)
      : TCallOutCheckpoint(object ? 0 : kServesNothing), object_(object), naming_(naming) {
    if (object) defer_naming();
  }
  bool broken() const override { return set_.broken(); }
  [[noreturn]] void raise() const override { set_.raise(); }

 private:
  void name() override { naming_(set_, object_); }

  TServedSet set_;
  const TObject* object_;
  TServedNaming naming_;
};

// Runs body, the code of object that other code calls (a component told of
// a change, a page control showing its sheet): it stops quietly (no error)
// once object is freed during a call out of body, or once code inside it can
// go no further because what that code serves went (call_out.cpp's
// boundaries); the calling code is then asked for what it serves, and goes
// on if that stands.
template <class Body>
void HandleFor(const TObject* object, Body&& body);
// As HandleFor, and body also stops once object, active now, is closed or
// opened again: code that reads what its activation made. Answers whether
// body ran to its end. T has activation() (0 while inactive).
template <class T, class Body>
bool HandleInActivation(const T* object, Body&& body);
// As HandleFor, and the ending that body leaves for the code around it
// (TInDestructor::TakeEnding) is taken as body returns: what the closing of
// its last brackets freed ends the handling there. An ending that is the
// handling's own is taken without unwinding (a view told of its parent's
// going while it goes itself takes one each time).
template <class Body>
void HandleTakingEnding(const TObject* object, Body&& body);

namespace handling_detail {
class THandling final : public TCallOutCheckpoint {
 public:
  struct TEnded {
    const THandling* handling;
  };
  THandling(const TObject* object, const void* active, TServedSet::TActivation activation)
      : TCallOutCheckpoint(kBoundary),
        object_(object),
        active_(active),
        activation_(activation),
        found_(activation ? activation(active) : 0) {}
  bool broken() const override { return object_.going() || (activation_ && activation_(active_) != found_); }
  [[noreturn]] void raise() const override { throw TEnded{this}; }
  // Whether TInDestructor::TakeEnding, called now, would end this handling:
  // it is asked in a destructor, it is the innermost checkpoint, and it broke.
  bool takes_ending_now() const { return TInDestructor::AsksHandlings() && innermost() && broken(); }

 private:
  TGoingFlag object_;
  const void* active_;
  TServedSet::TActivation activation_;
  unsigned long found_;
};

template <class Body>
bool handle(const TObject* object, const void* active, TServedSet::TActivation activation, Body&& body,
            bool taking_ending = false) {
  bool ended = false;
  {
    THandling handling(object, active, activation);
    try {
      std::forward<Body>(body)();
      if (taking_ending) {
        if (handling.takes_ending_now())
          ended = true;
        else
          TInDestructor::TakeEnding();
      }
    } catch (const THandling::TEnded& e) {
      if (e.handling != &handling) throw;
      ended = true;
    }
  }
  // The code that called the object's may have lost what it serves.
  if (ended) TCallOutCheckpoint::AskCode();
  return !ended;
}
}  // namespace handling_detail

template <class Body>
void HandleFor(const TObject* object, Body&& body) {
  handling_detail::handle(object, nullptr, nullptr, std::forward<Body>(body));
}

template <class Body>
void HandleTakingEnding(const TObject* object, Body&& body) {
  handling_detail::handle(object, nullptr, nullptr, std::forward<Body>(body), true);
}

template <class T, class Body>
bool HandleInActivation(const T* object, Body&& body) {
  return handling_detail::handle(
      object, object, [](const void* o) -> unsigned long { return static_cast<const T*>(o)->activation(); },
      std::forward<Body>(body));
}

// Ends the running operation because the object of flag went during a call
// out (call_out.h's EndOperationFor).
[[noreturn]] inline void EndOperation(const TGoingFlag& flag) { EndOperationFor(flag.where()); }

template <class T>
void FreeAndNil(T*& object) {
  T* doomed = object;
  object = nullptr;
  if (doomed) doomed->Free();
}

struct TFreeObject {
  void operator()(TObject* object) const {
    if (object) object->Free();
  }
};

// Holds an object and frees it with Free() as it lets go, unless the object
// went before: an owner it also has may free it, or code it called. It
// reads as empty once the object went. The freeing is a destructor's, also
// by reset or assignment: it raises nothing, and what a call out of it
// frees ends the code around it afterwards.
template <class T>
class TOwnedPtr {
 public:
  TOwnedPtr() = default;
  explicit TOwnedPtr(T* object) : object_(object), going_(object) {}
  TOwnedPtr(TOwnedPtr&& other) noexcept
      : object_(std::exchange(other.object_, nullptr)), going_(std::move(other.going_)) {}
  TOwnedPtr& operator=(TOwnedPtr&& other) noexcept {
    if (this != &other) {
      free_held();
      object_ = std::exchange(other.object_, nullptr);
      going_ = std::move(other.going_);
    }
    return *this;
  }
  TOwnedPtr& operator=(std::nullptr_t) {
    free_held();
    return *this;
  }
  // No ending leaves it (free_held).
  ~TOwnedPtr() { free_held(); }

  // Null once the object went.
  T* get() const { return going_.going() ? nullptr : object_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  T* release() {
    going_ = TGoingFlag();
    return std::exchange(object_, nullptr);
  }
  void reset(T* object = nullptr) {
    free_held();
    object_ = object;
    going_ = TGoingFlag(object);
  }

 private:
  void free_held() {
    T* const object = std::exchange(object_, nullptr);
    const TGoingFlag going = std::move(going_);
    if (!object || going.going()) return;
    const TInDestructor in_destructor;
    object->Free();
  }

  T* object_ = nullptr;
  TGoingFlag going_;
};

using TNotifyEvent = TClosure<void(TObject* Sender)>;

template <class T>
TMetaClass::TFactory TMetaClass::FactoryOf() {
  using Arg = typename T::TCreateArg;
  if constexpr (std::is_abstract_v<T>) {
    return nullptr;
  } else if constexpr (std::is_void_v<Arg>) {
    if constexpr (std::is_default_constructible_v<T>) return [](TObject*) -> TObject* { return new T(); };
    else return nullptr;
  } else if constexpr (std::is_constructible_v<T, Arg>) {
    return [](TObject* arg) -> TObject* { return new T(dynamic_cast<Arg>(arg)); };
  } else {
    return nullptr;
  }
}

// In the class body; leaves the access public.
#define ZERVA_CLASS(Class, Parent)                                                          \
 public:                                                                                    \
  using inherited = Parent;                                                                 \
  static TMetaClass* StaticClass();                                                         \
  TMetaClass* ClassType() const override {                                                  \
    static_assert(alignof(Class) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,                       \
                  #Class " is aligned past the default: objects of the model are freed with " \
                  "the default alignment");                                                 \
    return StaticClass();                                                                   \
  }

// Whether ZERVA_PUBLISHED is compiled in the library's own code (its
// layers define ZERVA_LIBRARY_SOURCE), else in the application's.
#ifdef ZERVA_LIBRARY_SOURCE
#define ZERVA_PUBLISHED_BY_LIBRARY true
#else
#define ZERVA_PUBLISHED_BY_LIBRARY false
#endif

// In the source file: the class reference and the published properties;
// the class is listed among PublishedClasses (published_classes.h).
#define ZERVA_PUBLISHED(Class, ...)                                                                    \
  TMetaClass* Class::StaticClass() {                                                                   \
    static TMetaClass* meta =                                                                         \
        new TMetaClass(#Class, Class::inherited::StaticClass(), TMetaClass::FactoryOf<Class>(),      \
                       std::vector<TPropInfo>{__VA_ARGS__}, ZERVA_PUBLISHED_BY_LIBRARY);              \
    return meta;                                                                                      \
  }                                                                                                   \
  [[maybe_unused]] static const bool ZERVA_PUBLISHED_LISTED(__COUNTER__) = ListPublishedClass(&Class::StaticClass);
#define ZERVA_PUBLISHED_LISTED(n) ZERVA_PUBLISHED_LISTED_(n)
#define ZERVA_PUBLISHED_LISTED_(n) zerva_published_listed_##n
