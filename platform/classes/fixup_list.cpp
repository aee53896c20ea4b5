#include "platform/classes/fixup_list.h"

#include <algorithm>

void TFixupList::Add(const TPropFixup& fixup) {
  items_.push_back(fixup);
  index(items_.size() - 1);
}

void TFixupList::index(size_t position) {
  const TPropFixup& fixup = items_[position];
  for (const TPersistent* object : {static_cast<const TPersistent*>(fixup.Instance),
                                    static_cast<const TPersistent*>(fixup.Holder),
                                    static_cast<const TPersistent*>(fixup.Root)}) {
    if (!object) continue;
    const auto [head, added] = heads_.try_emplace(object, kNone);
    links_.push_back({position, head->second});
    head->second = links_.size() - 1;
    if (added) watch_.Watch(object);
  }
}

void TFixupList::Compact() {
  std::erase_if(items_, [](const TPropFixup& fixup) { return !fixup.Instance; });
  unindex();
  for (size_t i = 0; i < items_.size(); ++i) index(i);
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
