#include "platform/classes/load_list.h"

void TLoadList::Add(TComponent* component) {
  if (!positions_.emplace(component, items_.size()).second) return;
  items_.push_back(component);
  watch_.Watch(component);
}

void TLoadList::Truncate(size_t size) {
  while (items_.size() > size) {
    if (TComponent* component = items_.back()) {
      positions_.erase(component);
      watch_.Unwatch(component);
    }
    items_.pop_back();
  }
}

void TLoadList::forget(const TPersistent* object) {
  const auto found = positions_.find(object);
  if (found == positions_.end()) return;
  items_[found->second] = nullptr;
  positions_.erase(found);
}
