/*
 * Threads the references into one chain per object, so that an object's going clears its
 * references without a scan of the list. Add links a new entry through index, the watch leads to
 * forget, which walks the chain, and Compact rebuilds all chains.
 */
#include "platform/classes/fixup_list.h"

#include <algorithm>

void TFixupList::Add(const TPropFixup& fixup) {
  // Dropped until its objects are watched and indexed, should either fail.
  items_.push_back(fixup);
  items_.back().Instance = nullptr;
  index(items_.size() - 1, fixup.Instance);
  items_.back().Instance = fixup.Instance;
}

// The instance comes as a parameter because Add has nulled the item's own field at this point.
void TFixupList::index(size_t position, const TPersistent* instance) {
  const TPropFixup& fixup = items_[position];
  for (const TPersistent* object : {instance, static_cast<const TPersistent*>(fixup.Holder),
                                    static_cast<const TPersistent*>(fixup.Root)}) {
    if (!object) continue;
    links_.push_back({position, kNone});
    const auto [head, added] = heads_.try_emplace(object, kNone);
    // An object is watched once, when its chain starts; if that fails, its head goes too, so no
    // chain belongs to an unwatched object.
    if (added) {
      try {
        watch_.Watch(object);
      } catch (...) {
        heads_.erase(head);
        throw;
      }
    }
    links_.back().next = head->second;
    head->second = links_.size() - 1;
  }
}

void TFixupList::Compact() {
  std::erase_if(items_, [](const TPropFixup& fixup) { return !fixup.Instance; });
  // Erasing shifted the positions, so the old links would clear the wrong items.
  unindex();
  try {
    for (size_t i = 0; i < items_.size(); ++i) index(i, items_[i].Instance);
  } catch (...) {
    Clear();  // none stays unwatched
    throw;
  }
}

void TFixupList::Clear() {
  items_.clear();
  unindex();
}

void TFixupList::unindex() {
  links_.clear();
  heads_.clear();
  watch_.UnwatchAll();
}

void TFixupList::forget(const TPersistent* object) {
  const auto head = heads_.find(object);
  if (head == heads_.end()) return;
  for (size_t link = head->second; link != kNone; link = links_[link].next)
    items_[links_[link].position].Instance = nullptr;
  heads_.erase(head);
}
