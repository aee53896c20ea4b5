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
// during a call out (call_out.h) or while a TDestructionHold is open is
// destroyed at once (it leaves its owner, collection, indexes and chains),
// but its memory is given back only when the next operation of the thread
// opens its first hold, so every caller up the stack can still ask its
// TGoingFlag and stop.
//
// Class references, type descriptions and the class registry are made on
// first use and never destroyed, so objects that outlive main (or are freed
// from static destructors) can still ask for their class.
#pragma once

#include <memory>
#include <new>
#include <vector>

#include "platform/classes/prop_info.h"
#include "platform/rtl/closure.h"

class TMetaClass {
 public:
  using TFactory = TObject* (*)(TObject* arg);

  TMetaClass(const char* name, TMetaClass* parent, TFactory factory, std::vector<TPropInfo> properties);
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
};

class TObject {
 public:
  TObject() = default;
  virtual ~TObject() = default;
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
  // BeforeDestruction, then delete. Nothing for an object already going.
  void Free();
  // delete runs BeforeDelete (unless Free ran BeforeDestruction), then the
  // destructors; the memory goes back once no caller can still ask it (see
  // TDestructionHold). It goes back with the default alignment, so a class
  // of the model may not be aligned past it (ZERVA_CLASS refuses one).
  // Inline, so that the compiler sees the memory go back where new took it.
  static void operator delete(TObject* object, std::destroying_delete_t) {
    if (void* memory = destroy(object)) ::operator delete(memory);
  }

 protected:
  // What delete runs in place of Free's BeforeDestruction: nothing here (the
  // destructors do the rest); an error could not keep the object, so none may
  // be passed on.
  virtual void BeforeDelete() noexcept {}
  // Makes delete run BeforeDelete: for classes that override it (called by
  // their constructors, so that the many that do not skip the call).
  void DeleteRunsBeforeDelete() { flags_ |= kDeleteHook; }

 private:
  friend class TGoingFlag;
  // Takes object down for delete: the memory to give back now, or null
  // (deleted already, or kept while callers may still ask it).
  static void* destroy(TObject* object) noexcept;
  enum : unsigned char { kGoing = 1, kPrepared = 2, kDeleted = 4, kDeleteHook = 8 };
  unsigned char flags_ = 0;
};

// Whether an object is going, asked once it may have gone: taken while the
// object lives, it reads the flag where it lies, without touching the
// object's type (which its destruction took).
class TGoingFlag {
 public:
  TGoingFlag() = default;
  explicit TGoingFlag(const TObject* object) : flags_(object ? &object->flags_ : nullptr) {}
  bool going() const { return flags_ && (*flags_ & TObject::kGoing) != 0; }

 private:
  const unsigned char* flags_ = nullptr;
};

// Keeps the memory of the objects freed on this thread while it is open. The
// first hold opened outside every hold and call out gives back what the
// operations before it kept, in the order the objects were freed; the rest
// goes when the thread ends.
class TDestructionHold {
 public:
  TDestructionHold();
  ~TDestructionHold();
  TDestructionHold(const TDestructionHold&) = delete;
  TDestructionHold& operator=(const TDestructionHold&) = delete;
};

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

template <class T>
using TOwnedPtr = std::unique_ptr<T, TFreeObject>;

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

// In the source file: the class reference and the published properties.
#define ZERVA_PUBLISHED(Class, ...)                                                                    \
  TMetaClass* Class::StaticClass() {                                                                   \
    static TMetaClass* meta = new TMetaClass(#Class, Class::inherited::StaticClass(),            \
                                             TMetaClass::FactoryOf<Class>(), std::vector<TPropInfo>{__VA_ARGS__}); \
    return meta;                                                                                      \
  }
