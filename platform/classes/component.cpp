#include "platform/classes/component.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <new>

#include "platform/classes/reader.h"
#include "platform/classes/writer.h"
#include "platform/rtl/sys_const.h"

ZERVA_PUBLISHED(TComponent,
  Property("Name", &TComponent::Name, &TComponent::SetName).Stored(false),
  Property("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0))

// A component takes 136 bytes with 64-bit pointers. At 144, the memory of
// rounds of components made and freed under owners of 100 or 1,000 went
// back to the system at each round's end (glibc trims the heap's top) and
// the next round faulted it in again.
static_assert(sizeof(void*) != 8 || sizeof(TComponent) <= 136, "a component grew past 136 bytes");

namespace {
thread_local TMakingParts* making_parts = nullptr;
}  // namespace

TMakingParts::TMakingParts() : TCallOutCheckpoint(kAskedLast), outer_(making_parts) {
  making_parts = this;
  if (g_component_building) [[unlikely]]
    g_component_building->parts_opened();
}

TMakingParts::~TMakingParts() {
  making_parts = outer_;
  for (auto it = parts_.rbegin(); it != parts_.rend(); ++it) {
    if (it->going.going()) continue;
    TComponent* const part = it->component;
    const bool let_go = part->joining_owner_ == TComponent::kLetGo;
    part->joining_owner_ = TComponent::kJoined;
    if (!let_go) continue;
    // Its owner went: nothing holds it now. What it does as it goes cannot
    // reach code that would hear of it.
    try {
      part->Free();
    } catch (...) {
    }
  }
  if (g_component_building) [[unlikely]]
    g_component_building->parts_closed();
}

bool TMakingParts::broken() const {
  for (const part& p : parts_)
    if (p.let_go_by.where() && !p.going.going()) return true;
  return false;
}

void TMakingParts::raise() const {
  for (const part& p : parts_)
    if (p.let_go_by.where() && !p.going.going()) EndOperation(p.let_go_by);
  throw TCallOutEnded{};  // asked only when broken
}

TGoingFlag TMakingParts::LetGoBy(const TComponent* component) const {
  for (const part& p : parts_)
    if (p.component == component) return p.let_go_by;
  return TGoingFlag();
}

void TComponent::note_let_go(const TComponent* by) {
  for (TMakingParts* making = making_parts; making; making = making->outer_)
    for (TMakingParts::part& p : making->parts_)
      if (p.component == this && !p.going.going()) {
        p.let_go_by = TGoingFlag(by);
        return;
      }
}

TComponent::TComponent(TComponent* owner) {
  if (g_component_building) [[unlikely]]
    g_component_building->made(this);
  if (!owner) return;
  joining_owner_ = kJoining;
  // Listed before it joins: an owner that goes while told of it lets it go.
  TMakingParts* const making = making_parts;
  if (making) making->parts_.push_back({this, TGoingFlag(this), TGoingFlag()});
  try {
    owner->InsertComponent(this);
  } catch (...) {
    // The construction fails: the owner, if still there, lists it no more.
    if (owner_) owner_->remove(this);
    throw;
  }
  if (joining_owner_ == kLetGo || making) return;
  joining_owner_ = kJoined;
}

// A component freed with Free destroyed its links before its destructors ran.
TComponent::~TComponent() {
  if (!links_destroyed_) destroy_links();
}

void TComponent::AfterConstruction() {
  if (!owner_ || !components_.empty() || insertion_blind_) return;
  const std::type_info* blind = InsertionBlindClass();
  if (!blind || *blind != typeid(*this)) return;
  owner_->skip_insertions(this);
}

namespace {

// Takes the one entry of component off a list of free notifications,
// looking from the end, where the latest links are.
void unlink(std::vector<TComponent*>& list, const TComponent* component) {
  const auto found = std::find(list.rbegin(), list.rend(), component);
  if (found != list.rend()) list.erase(std::next(found).base());
}

// A component that DestroyComponents takes off while its siblings hear of
// it, and has yet to free: one of them may free it meanwhile, and then it is
// marked gone and not freed again. The records lie on the stack, latest
// first (a sibling may free the components of another owner in turn).
struct TTakenOff {
  const TComponent* component;
  bool gone;
  TTakenOff* below;
};
thread_local TTakenOff* taken_off = nullptr;

// Keeps a record of component on the list for its lifetime.
struct TTakingOff {
  explicit TTakingOff(const TComponent* component) : record{component, false, taken_off} { taken_off = &record; }
  ~TTakingOff() { taken_off = record.below; }
  TTakingOff(const TTakingOff&) = delete;
  TTakingOff& operator=(const TTakingOff&) = delete;
  TTakenOff record;
};

}  // namespace

void TComponent::BeforeDestruction() { destroy_links(); }

void TComponent::destroy_links() {
  if (links_destroyed_) return;
  links_destroyed_ = true;
  for (TTakenOff* record = taken_off; record; record = record->below)
    if (record->component == this) record->gone = true;
  Destroying();
  while (!free_notifies_.empty()) {
    TComponent* subscriber = free_notifies_.back();
    free_notifies_.pop_back();
    unlink(subscriber->free_notifies_, this);
    TCallOut out;
    subscriber->Notification(this, opRemove);
    out.returned();
  }
  if (!components_.empty()) DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::Destroying() {
  if (state_.Contains(csDestroying)) return;
  state_ << csDestroying;
  // Most components own none: they are marked here, without a call each.
  for (TComponent* c : components_)
    if (c->components_.empty())
      c->state_ << csDestroying;
    else
      c->Destroying();
}

// The components go together, so their names leave the index at once, not
// one by one; the outermost call (a component told of a removal may call it
// again) indexes whatever components are left when it ends.
void TComponent::DestroyComponents() {
  if (components_.empty()) return;
  const bool outermost = lookup_ && !lookup_->names.IsSetAside();
  if (outermost) lookup_->names.SetAside();
  try {
    while (!components_.empty()) {
      TComponent* c = components_.back();
      if (c->state_.Contains(csFreeNotification) ||
          (state_.Contains(csDesigning) && state_.Contains(csInline))) {
        const TTakingOff taking(c);
        RemoveComponent(c);
        if (taking.record.gone) continue;
      } else {
        components_.pop_back();
        forget(c, components_.size());
      }
      if (c->let_go_while_built(this)) continue;
      c->Free();
    }
  } catch (...) {
    if (outermost) restore_names();
    throw;
  }
  if (outermost) restore_names();
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) throw EListError(SListIndexError, {index});
  return components_[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(const AnsiString& name) const {
  if (name.empty() || components_.empty()) return nullptr;
  const uint32_t hash = TComponentNames::HashOf(name);
  if (lookup_) {
    const TComponentNames::TFound found = lookup_->names.Find(name, hash);
    if (!found.scan) return found.component;
  }
  // Names are unique unless a descendant changed one unchecked: then the
  // first in order is the one found. So it is without the index.
  for (TComponent* c : components_)
    if (c->name_hash_ == hash && SameText(c->name_, name)) return c;
  return nullptr;
}

void TComponent::ChangeName(const AnsiString& name) {
  AnsiString next = name;
  const uint32_t next_hash = TComponentNames::HashOf(next);
  if (owner_) {
    owner_->index(this, next, next_hash);
    owner_->unindex(this, name_, name_hash_);
  } else if (EverWatched()) {
    ++root_names_generation_;
  }
  name_.swap(next);
  name_hash_ = next_hash;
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
  if (!component->name_.empty() && FindComponent(component->name_))
    throw EComponentError(SDuplicateName, {component->name_});
  ValidateRename(component, AnsiString(), component->name_);
  if (component->owner_) {
    const TGoingFlag moving(component);
    component->owner_->RemoveComponent(component);
    if (moving.destroyed()) EndOperation(moving);
  }
  insert(component);
  if (state_.Contains(csDesigning)) component->SetDesigning(true);
  tell(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (component->owner_ != this) return;
  ValidateRename(component, component->name_, AnsiString());
  // Freed meanwhile, this owner let its components go; component, freed,
  // has left already: nothing of it is read.
  if (tell(component, opRemove)) remove(component);
}

// Notification is overridden by components of any kind: a call out, which
// serves this owner but in its destruction. The component told of may go
// (a removed one is just not removed again): the walks ask it.
bool TComponent::tell(TComponent* component, TOperation operation) {
  const TGoingFlag told(component);
  const TGoingFlag self(this);
  const bool was_going = self.going();
  {
    TCallOut out;
    Notification(component, operation);
    out.returned();
  }
  if (!self.destroyed()) [[likely]]
    return true;
  // The code that told it goes no further, as for any call out that lost
  // what it serves (not in a destructor, nor once its work was done); when
  // that code is the component's going, the going ends whole first.
  if (!was_going && !TInDestructor::AskingWaits() &&
      !TCallOutCheckpoint::FinalAt(g_call_outs.depth, g_call_outs.quiet) &&
      !EndAfterGoing(told, self))
    EndOperation(self);
  return false;
}

void TComponent::insert(TComponent* component) {
  // An owner passes insertions on to its components: it must hear them.
  if (insertion_blind_ && owner_) owner_->hear_insertions(this);
  components_.push_back(component);
  // Only an owner with a lookup has a name index or hearers to add to.
  if (lookup_) {
    try {
      index(component, component->name_, component->name_hash_);
      if (keeps_hearers_) lookup_->hearers.push_back(components_.size() - 1);
    } catch (...) {
      unindex(component, component->name_, component->name_hash_);
      components_.pop_back();
      throw;
    }
  }
  if (components_.size() > TComponentNames::kScannedUpTo && !(lookup_ && lookup_->names.Made()))
    index_names();
  component->owner_ = this;
  component->insertion_blind_ = false;
}

// Searched from the end: components are freed last first.
void TComponent::remove(TComponent* component) {
  const size_t position = position_of(component);
  if (position < components_.size()) remove_at(position);
}

void TComponent::remove_at(size_t position) {
  TComponent* const component = components_[position];
  components_.erase(components_.begin() + static_cast<std::ptrdiff_t>(position));
  forget(component, position);
}

void TComponent::forget(TComponent* component, size_t position) {
  if (keeps_hearers_) forget_hearer(position);
  if (lookup_) unindex(component, component->name_, component->name_hash_);
  component->owner_ = nullptr;
  component->insertion_blind_ = false;
  if (component->EverWatched()) ++root_names_generation_;
}

size_t TComponent::position_of(const TComponent* component) const {
  for (size_t i = components_.size(); i-- > 0;)
    if (components_[i] == component) return i;
  return components_.size();
}

void TComponent::skip_insertions(TComponent* component) {
  if (!keeps_hearers_) {
    // Until now every component heard. Without the memory for the list,
    // component keeps hearing: skipping is only a saving.
    try {
      if (!lookup_) lookup_ = std::make_unique<TLookup>();
      lookup_->hearers.resize(components_.size());
    } catch (const std::bad_alloc&) {
      return;
    }
    for (size_t i = 0; i < components_.size(); ++i) lookup_->hearers[i] = i;
    keeps_hearers_ = true;
  }
  std::vector<size_t>& hearers = lookup_->hearers;
  const size_t position = position_of(component);
  const auto found = std::lower_bound(hearers.begin(), hearers.end(), position);
  if (found != hearers.end() && *found == position) hearers.erase(found);
  ++lookup_->hearers_moved;
  component->insertion_blind_ = true;
}

void TComponent::hear_insertions(TComponent* component) {
  std::vector<size_t>& hearers = lookup_->hearers;
  const size_t position = position_of(component);
  hearers.insert(std::lower_bound(hearers.begin(), hearers.end(), position), position);
  ++lookup_->hearers_moved;
  component->insertion_blind_ = false;
}

void TComponent::forget_hearer(size_t position) {
  std::vector<size_t>& hearers = lookup_->hearers;
  auto later = std::lower_bound(hearers.begin(), hearers.end(), position);
  if (later != hearers.end() && *later == position) later = hearers.erase(later);
  for (; later != hearers.end(); ++later) --*later;
  if (components_.empty()) {
    hearers.clear();
    keeps_hearers_ = false;
  }
  ++lookup_->hearers_moved;
}

void TComponent::index(TComponent* component, const AnsiString& name, uint32_t hash) {
  if (!name.empty() && lookup_ && lookup_->names.Made()) lookup_->names.Add(component, name, hash);
}

void TComponent::unindex(TComponent* component, const AnsiString& name, uint32_t hash) {
  if (!name.empty() && lookup_) lookup_->names.Remove(component, hash);
}

void TComponent::index_names() {
  if (components_.size() <= TComponentNames::kScannedUpTo) return;
  if (lookup_ && (lookup_->names.Made() || lookup_->names.IsSetAside())) return;
  size_t named = 0;
  for (const TComponent* c : components_) named += !c->name_.empty();
  try {
    if (!lookup_) lookup_ = std::make_unique<TLookup>();
    lookup_->names.Reserve(named);
  } catch (const std::bad_alloc&) {
    return;
  }
  for (TComponent* c : components_)
    if (!c->name_.empty()) lookup_->names.Add(c, c->name_, c->name_hash_);
}

void TComponent::restore_names() {
  lookup_->names.Resume();
  index_names();
}

// An override may have freed component before passing the notice on, and a
// component told may free this owner or component: the notice stops there
// (a component destroyed has told everyone of its removal itself).
void TComponent::Notification(TComponent* component, TOperation operation) {
  // Most components own none: they are done here, without the frame the
  // walk needs.
  if (components_.empty()) {
    if (operation == opRemove && component && !TGoingFlag::DestroyedNow(component))
      RemoveFreeNotification(component);
    return;
  }
  pass_on(component, operation);
}

void TComponent::pass_on(TComponent* component, TOperation operation) {
  const TGoingFlag told(component);
  if (told.destroyed()) return;
  if (operation == opRemove && component) RemoveFreeNotification(component);
  if (operation == opInsert && keeps_hearers_) {
    notify_hearers(component);
    return;
  }
  const TGoingFlag self(this);
  // A component may leave the list while the notification travels; only a
  // destruction (counted by the call outs' changes) can have ended it.
  unsigned long seen = g_call_outs.changes;
  for (size_t i = components_.size(); i-- > 0;) {
    if (i < components_.size()) components_[i]->Notification(component, operation);
    if (g_call_outs.changes != seen) [[unlikely]] {
      if (self.destroyed() || told.destroyed()) return;
      seen = g_call_outs.changes;
    }
  }
}

// Goes where the plain walk above would go but passes over the components
// that skip insertions: from one hearer to the next below it, by index while
// the list stays as it was, else by a search from the position told last.
// Once the owner keeps no list, every component hears: the plain walk goes
// on from there.
void TComponent::notify_hearers(TComponent* component) {
  const TGoingFlag self(this), told(component);
  unsigned long changes = g_call_outs.changes;
  const std::vector<size_t>& hearers = lookup_->hearers;
  size_t below = components_.size();
  size_t hearer = hearers.size();
  uint64_t seen = lookup_->hearers_moved;
  while (keeps_hearers_) {
    if (seen != lookup_->hearers_moved) {
      hearer = static_cast<size_t>(std::lower_bound(hearers.begin(), hearers.end(), below) - hearers.begin());
      seen = lookup_->hearers_moved;
    }
    if (hearer == 0) return;
    below = hearers[--hearer];
    components_[below]->Notification(component, opInsert);
    if (g_call_outs.changes != changes) [[unlikely]] {
      if (self.destroyed() || told.destroyed()) return;
      changes = g_call_outs.changes;
    }
  }
  for (size_t i = std::min(below, components_.size()); i-- > 0;) {
    if (i < components_.size()) components_[i]->Notification(component, opInsert);
    if (g_call_outs.changes != changes) [[unlikely]] {
      if (self.destroyed() || told.destroyed()) return;
      changes = g_call_outs.changes;
    }
  }
}

// A link is on both lists or on neither, so the shorter one tells: a
// stylesheet joining one that N others are based on costs no search of N.
void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  if (!owner_ || component->owner_ != owner_) {
    const bool from_here = free_notifies_.size() <= component->free_notifies_.size();
    const std::vector<TComponent*>& shorter = from_here ? free_notifies_ : component->free_notifies_;
    if (std::find(shorter.begin(), shorter.end(), from_here ? component : this) == shorter.end()) {
      free_notifies_.push_back(component);
      component->free_notifies_.push_back(this);
      component->state_ << csFreeNotification;
    }
  }
  state_ << csFreeNotification;
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  unlink(free_notifies_, component);
  unlink(component->free_notifies_, this);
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
