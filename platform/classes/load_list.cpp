/*
 * Keeps the components in a vector, with one map from component to position and another, built on
 * demand, from name to ownerless components. Holes rather than erasures keep the positions in both
 * maps valid.
 */
#include "platform/classes/load_list.h"

void TLoadList::Add(TComponent* component) {
  if (positions_.contains(component)) return;
  // A hole until the component is watched and indexed, should either fail.
  items_.push_back(nullptr);
  watch_.Watch(component);
  positions_.emplace(component, items_.size() - 1);
  items_.back() = component;
}

TComponent* TLoadList::FindRoot(const AnsiString& name) {
  // Names and owners may differ under a new generation, so the name index restarts from the first
  // place; otherwise only places added since the last call are indexed.
  if (roots_generation_ != TComponent::RootNamesGeneration()) {
    roots_.clear();
    roots_indexed_ = 0;
    roots_generation_ = TComponent::RootNamesGeneration();
  }
  for (; roots_indexed_ < items_.size(); ++roots_indexed_)
    if (TComponent* c = items_[roots_indexed_]; c && !c->Owner()) roots_[c->Name()].positions.push_back(roots_indexed_);
  const auto found = roots_.find(name);
  if (found == roots_.end()) return nullptr;
  // Within one generation a component that fails here never passes again.
  TNamedRoots& named = found->second;
  for (; named.first < named.positions.size(); ++named.first)
    if (TComponent* c = items_[named.positions[named.first]]; c && !c->Owner() && SameText(c->Name(), name))
      return c;
  return nullptr;
}

void TLoadList::Truncate(size_t size) {
  // With 5 places indexed and a cut to 3, the index could still hold positions 3 and 4, past the
  // end.
  if (size < roots_indexed_) {
    roots_.clear();
    roots_indexed_ = 0;
  }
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
