// Component references read before their components: TPropFixup is one,
// TFixupList those of a reading or of a global-loading bracket, in reading
// order.
//
// A reference is dropped (its Instance cleared) when its object, the
// component holding it or the root its name is looked up from goes, whoever
// frees it; a dropped reference stays as a hole until Compact, so that the
// others keep their positions while the list is walked (setting one
// reference may free the object of another). Adding a reference and dropping
// those of an object that goes each cost hash lookups. Not copyable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/classes/component.h"

// A component-reference property waiting for its component.
struct TPropFixup {
  // Null once the reference is dropped: its object went, or it was set.
  TPersistent* Instance;
  const TPropInfo* Prop;
  TComponent* Root;
  AnsiString Name;
  // The component whose properties Instance belongs to: when it goes, the
  // fixup goes.
  TComponent* Holder = nullptr;
};

class TFixupList {
 public:
  TFixupList() = default;

  void Add(const TPropFixup& fixup);
  size_t size() const { return items_.size(); }
  const TPropFixup& operator[](size_t index) const { return items_[index]; }
  // Drops the reference at index: it was set, or handed on.
  void Drop(size_t index) { items_[index].Instance = nullptr; }
  // Removes the dropped references.
  void Compact();
  void Clear();

 private:
  void index(size_t position, const TPersistent* instance);
  void unindex();
  void forget(const TPersistent* object);

  static constexpr size_t kNone = SIZE_MAX;
  std::vector<TPropFixup> items_;
  // The positions of the references of each instance, holder and root: a
  // chain of links from the object's head, the latest first.
  struct TLink {
    size_t position;
    size_t next;  // kNone ends the chain
  };
  std::vector<TLink> links_;
  std::unordered_map<const TPersistent*, size_t> heads_;
  TFreeWatch watch_{[this](const TPersistent* object) { forget(object); }};
};
