#include "platform/classes/load_list.h"

void TLoadList::Add(TComponent* component) {
  if (positions_.contains(component)) return;
  // A hole until the component is watched and indexed, should either fail.
  items_.push_back(nullptr);
  watch_.Watch(component);
  positions_.emplace(component, items_.size() - 1);
  items_.back() = component;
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
