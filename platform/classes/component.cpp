#include "platform/classes/component.h"

#include <algorithm>
#include <iterator>

#include "platform/classes/reader.h"
#include "platform/classes/writer.h"
#include "platform/rtl/sys_const.h"

ZERVA_PUBLISHED(TComponent,
  Property("Name", &TComponent::Name, &TComponent::SetName).Stored(false),
  Property("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0))

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() { destroy_links(); }

void TComponent::AfterConstruction() {
  if (!owner_ || !components_.empty() || insertion_blind_) return;
  const std::type_info* blind = InsertionBlindClass();
  if (!blind || *blind != typeid(*this)) return;
  std::vector<size_t>& hearers = owner_->hearers_;
  const size_t position = owner_->position_of(this);
  const auto found = std::lower_bound(hearers.begin(), hearers.end(), position);
  if (found != hearers.end() && *found == position) hearers.erase(found);
  insertion_blind_ = true;
}

void TComponent::BeforeDestruction() { destroy_links(); }

void TComponent::destroy_links() {
  if (links_destroyed_) return;
  links_destroyed_ = true;
  Destroying();
  while (!free_notifies_.empty()) {
    TComponent* subscriber = free_notifies_.back();
    free_notifies_.pop_back();
    std::erase(subscriber->free_notifies_, this);
    subscriber->Notification(this, opRemove);
  }
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::Destroying() {
  if (state_.Contains(csDestroying)) return;
  state_ << csDestroying;
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* c = components_.back();
    if (c->state_.Contains(csFreeNotification) ||
        (state_.Contains(csDesigning) && state_.Contains(csInline)))
      RemoveComponent(c);
    else
      remove(c);
    c->Free();
  }
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) throw EListError(SListIndexError, {index});
  return components_[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(const AnsiString& name) const {
  if (name.empty() || !names_) return nullptr;
  const auto [first, last] = names_->equal_range(name);
  if (first == last) return nullptr;
  if (std::next(first) == last) return first->second;
  // Names are unique unless a descendant changed one unchecked: then the
  // first in order is the one found.
  for (TComponent* c : components_)
    if (SameText(c->name_, name)) return c;
  return nullptr;
}

void TComponent::ChangeName(const AnsiString& name) {
  AnsiString next = name;
  if (owner_) {
    owner_->index(this, next);
    owner_->unindex(this, name_);
  } else if (EverWatched()) {
    ++root_names_generation_;
  }
  name_.swap(next);
}

void TComponent::SetName(const AnsiString& name) {
  if (name_ == name) return;
  if (!name.empty() && !IsValidIdent(name)) throw EComponentError(SInvalidName, {name});
  if (owner_)
    owner_->ValidateRename(this, name_, name);
  else
    ValidateRename(nullptr, name_, name);
  ChangeName(name);
}

void TComponent::ValidateRename(TComponent* component, const AnsiString& current, const AnsiString& next) {
  if (component && !SameText(current, next) && component->owner_ == this && FindComponent(next))
    throw EComponentError(SDuplicateName, {next});
  if (state_.Contains(csDesigning) && owner_) owner_->ValidateRename(component, current, next);
}

void TComponent::InsertComponent(TComponent* component) {
  if (component->owner_ == this) return;
  // Checked before anything changes, so a clash leaves both owners as they were.
  if (FindComponent(component->name_)) throw EComponentError(SDuplicateName, {component->name_});
  ValidateRename(component, AnsiString(), component->name_);
  if (component->owner_) component->owner_->RemoveComponent(component);
  insert(component);
  if (state_.Contains(csDesigning)) component->SetDesigning(true);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (component->owner_ != this) return;
  ValidateRename(component, component->name_, AnsiString());
  Notification(component, opRemove);
  remove(component);
}

void TComponent::insert(TComponent* component) {
  // An owner passes insertions on to its components: it must hear them.
  if (insertion_blind_ && owner_) owner_->hear_insertions(this);
  components_.push_back(component);
  try {
    index(component, component->name_);
    hearers_.push_back(components_.size() - 1);
  } catch (...) {
    unindex(component, component->name_);
    components_.pop_back();
    throw;
  }
  component->owner_ = this;
  component->insertion_blind_ = false;
}

// Searched from the end: components are freed last first.
void TComponent::remove(TComponent* component) {
  const size_t position = position_of(component);
  if (position < components_.size()) {
    components_.erase(components_.begin() + static_cast<std::ptrdiff_t>(position));
    auto later = std::lower_bound(hearers_.begin(), hearers_.end(), position);
    if (later != hearers_.end() && *later == position) later = hearers_.erase(later);
    for (; later != hearers_.end(); ++later) --*later;
  }
  unindex(component, component->name_);
  component->owner_ = nullptr;
  component->insertion_blind_ = false;
  if (component->EverWatched()) ++root_names_generation_;
}

size_t TComponent::position_of(const TComponent* component) const {
  for (size_t i = components_.size(); i-- > 0;)
    if (components_[i] == component) return i;
  return components_.size();
}

void TComponent::hear_insertions(TComponent* component) {
  const size_t position = position_of(component);
  hearers_.insert(std::lower_bound(hearers_.begin(), hearers_.end(), position), position);
  component->insertion_blind_ = false;
}

void TComponent::index(TComponent* component, const AnsiString& name) {
  if (name.empty()) return;
  if (!names_) names_ = std::make_unique<names_t>();
  names_->emplace(name, component);
}

void TComponent::unindex(TComponent* component, const AnsiString& name) {
  if (name.empty() || !names_) return;
  const auto [first, last] = names_->equal_range(name);
  for (auto it = first; it != last; ++it)
    if (it->second == component) {
      names_->erase(it);
      return;
    }
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component) RemoveFreeNotification(component);
  // A component may leave the list while the notification travels. An
  // insertion goes from each position on to the nearest component at or
  // before it that hears insertions: those passed over would do nothing.
  for (size_t i = components_.size(); i-- > 0;) {
    if (i >= components_.size()) continue;
    if (operation == opInsert) {
      const auto after = std::upper_bound(hearers_.begin(), hearers_.end(), i);
      if (after == hearers_.begin()) break;
      i = *std::prev(after);
    }
    components_[i]->Notification(component, operation);
  }
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  if (!owner_ || component->owner_ != owner_) {
    if (std::find(free_notifies_.begin(), free_notifies_.end(), component) == free_notifies_.end()) {
      free_notifies_.push_back(component);
      component->FreeNotification(this);
    }
  }
  state_ << csFreeNotification;
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  std::erase(free_notifies_, component);
  std::erase(component->free_notifies_, this);
}

void TComponent::ReadState(TReader* reader) { reader->ReadData(this); }

void TComponent::Loaded() { state_ >> csLoading; }

void TComponent::SetSubComponent(bool value) {
  if (value)
    style_ << csSubComponent;
  else
    style_ >> csSubComponent;
}

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}

void TComponent::SetChildOrder(TComponent*, int) {}

void TComponent::WriteState(TWriter* writer) { writer->WriteData(this); }

void TComponent::SetDesigning(bool value, bool children) {
  if (value)
    state_ << csDesigning;
  else
    state_ >> csDesigning;
  if (children)
    for (TComponent* c : components_) c->SetDesigning(value);
}

void TComponent::SetInline(bool value) {
  if (value)
    state_ << csInline;
  else
    state_ >> csInline;
}

void TComponent::SetDesignInstance(bool value) {
  if (value)
    state_ << csDesignInstance;
  else
    state_ >> csDesignInstance;
}
