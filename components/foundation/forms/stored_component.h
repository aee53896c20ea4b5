// The second phase of building the library's forms and frames.
//
// A form or frame with stored data is constructed completely first and
// then reads the stored forms of its class chain (ReadStored, which every
// such class offers), so the derived classes' streams, handlers bound by
// name and Loaded overrides reach the real class:
//
//   auto* dialog = CreateStored<TfrmSearch>(owner, grid_handle);
//   auto* page = CreateStoredOf<TframePropBase>(page_class, owner);
//
// A failing read frees the half-built object and passes the exception on.
#pragma once

#include <utility>

#include "components/foundation/zerva_enums.h"
#include "platform/classes/component.h"
#include "platform/classes/tobject.h"
#include "platform/rtl/exception.h"

// CreateStored with make constructing the instance; null when make gives
// none.
template <class T, class Make>
T* CreateStoredBy(Make&& make) {
  TOwnedPtr<T> instance;
  TGoingFlag made;
  TGoingFlag let_go_by;
  {
    // What its construction and reading call may free its owner.
    TMakingParts making;
    instance.reset(make());
    if (!instance) return nullptr;
    made = TGoingFlag(instance.get());
    instance->ReadStored();
    let_go_by = making.LetGoBy(instance.get());
  }
  if (made.going()) EndOperation(let_go_by.where() ? let_go_by : made);
  return instance.release();
}

template <class T, class... Args>
T* CreateStored(Args&&... args) {
  return CreateStoredBy<T>([&] { return new T(std::forward<Args>(args)...); });
}

// A stored form or frame of class cls (chosen at run time) for owner; null
// when cls makes no T.
template <class T>
T* CreateStoredOf(TMetaClass* cls, TComponent* owner) {
  return CreateStoredBy<T>([&]() -> T* {
    TOwnedPtr<TComponent> made(ZCreateComponent(cls, owner));
    auto* instance = dynamic_cast<T*>(made.get());
    if (instance) made.release();
    return instance;
  });
}

// Binds a form's member to the component of that name read from its stored
// layout; a layout that lacks it is an error, never a null member.
template <class T>
void FindStoredComponent(TComponent* owner, T*& field, const char* name) {
  field = dynamic_cast<T*>(owner->FindComponent(name));
  if (!field) throw Exception(AnsiString("Component '") + name + "' missing from the stored form.");
}
