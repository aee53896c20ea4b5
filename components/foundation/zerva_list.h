// TZervaList<T>: an object list with typed access; whether it owns (and
// frees) its objects is chosen at construction.
#pragma once

#include "platform/classes/list.h"

template <class T>
class TZervaList : public TObjectList {
 public:
  explicit TZervaList(bool owns_objects) : TObjectList(owns_objects) {}

  T* Items(int index) const { return static_cast<T*>(TObjectList::Items(index)); }
  int Add(T* object) { return TObjectList::Add(object); }
  int IndexOf(const T* object) const { return TObjectList::IndexOf(object); }
  T* Extract(T* object) { return static_cast<T*>(TObjectList::Extract(object)); }
};
