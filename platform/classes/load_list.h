// TLoadList: the components a reading calls Loaded on, in reading order, each
// once. A component that goes, whoever frees it, leaves a hole (null) in its
// place, so that the others keep their positions while the list is walked
// (a component's Loaded may free another, or read further forms that add to
// the list). Adding a component, forgetting one that goes and finding one
// without an owner by name each cost a hash lookup (amortized). Not copyable.
#pragma once

#include <cstddef>
#include <cstdint>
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
  // The first component on the list that has no owner and is named name (as
  // SameText compares), or null.
  TComponent* FindRoot(const AnsiString& name);

 private:
  void forget(const TPersistent* object);

  std::vector<TComponent*> items_;
  std::unordered_map<const TPersistent*, size_t> positions_;
  // The positions, in order, of the components below roots_indexed_ that had
  // no owner at roots_generation_, by their names then; positions before
  // first are those of components that went or got an owner since.
  struct TNamedRoots {
    std::vector<size_t> positions;
    size_t first = 0;
  };
  std::unordered_map<AnsiString, TNamedRoots, TTextHash, TTextEqual> roots_;
  size_t roots_indexed_ = 0;
  uint64_t roots_generation_ = 0;
  TFreeWatch watch_{[this](const TPersistent* object) { forget(object); }};
};
