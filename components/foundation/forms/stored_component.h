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

#include "platform/classes/tobject.h"

template <class T, class... Args>
T* CreateStored(Args&&... args) {
  TOwnedPtr<T> instance(new T(std::forward<Args>(args)...));
  instance->ReadStored();
  return instance.release();
}
