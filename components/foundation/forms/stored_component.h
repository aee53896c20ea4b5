// The second phase of building the library's forms and frames.
//
// A form or frame with stored data is constructed completely first and
// then reads the stored forms of its class chain (ReadStored, which every
// such class offers), so the derived classes' streams, handlers bound by
// name and Loaded overrides reach the real class:
//
//   auto* dialog = CreateStored<TfrmSearch>(owner, grid_handle);
//
// A failing read frees the half-built object and passes the exception on.
#pragma once

#include <utility>

#include "platform/classes/component.h"
#include "platform/classes/tobject.h"
#include "platform/rtl/exception.h"

template <class T, class... Args>
T* CreateStored(Args&&... args) {
  TOwnedPtr<T> instance;
  TGoingFlag made;
  TGoingFlag let_go_by;
  {
    // What its construction and reading call may free its owner.
    TMakingParts making;
    instance.reset(new T(std::forward<Args>(args)...));
    made = TGoingFlag(instance.get());
    instance->ReadStored();
    let_go_by = making.LetGoBy(instance.get());
  }
  if (made.going()) EndOperation(let_go_by.where() ? let_go_by : made);
  return instance.release();
}

// Binds a form's member to the component of that name read from its stored
// layout; a layout that lacks it is an error, never a null member.
template <class T>
void FindStoredComponent(TComponent* owner, T*& field, const char* name) {
  field = dynamic_cast<T*>(owner->FindComponent(name));
  if (!field) throw Exception(AnsiString("Component '") + name + "' missing from the stored form.");
}
