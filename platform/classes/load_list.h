// TLoadList: the components a reading calls Loaded on, in reading order, each
// once. A component that goes, whoever frees it, leaves a hole (null) in its
// place, so that the others keep their positions while the list is walked
// (a component's Loaded may free another, or read further forms that add to
// the list). Adding a component and forgetting one that goes each cost a
// hash lookup. Not copyable.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "platform/classes/component.h"

class TLoadList {
 public:
  TLoadList() = default;

  // Appends component unless it is on the list.
  void Add(TComponent* component);
  size_t size() const { return items_.size(); }
  // Null where a component went.
  TComponent* operator[](size_t index) const { return items_[index]; }
  // Keeps the first size places.
  void Truncate(size_t size);
  void Clear() { Truncate(0); }

 private:
  void forget(const TPersistent* object);

  std::vector<TComponent*> items_;
  std::unordered_map<const TPersistent*, size_t> positions_;
  TFreeWatch watch_{[this](const TPersistent* object) { forget(object); }};
};
