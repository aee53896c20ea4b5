#include "platform/classes/component_names.h"

#include "platform/classes/component.h"

// Linear probing at most half full, with entries shifted back on removal
// (no tombstones): a probe ends at the first free slot.

size_t TComponentNames::home_of(uint32_t hash) const {
  // Fibonacci hashing spreads the hash's bits over the top ones.
  return static_cast<size_t>((static_cast<uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >> shift_);
}

void TComponentNames::resize(size_t capacity) {
  TSlot* slots = new TSlot[capacity]();
  TSlot* const old = slots_;
  const size_t old_capacity = capacity_;
  slots_ = slots;
  capacity_ = capacity;
  shift_ = static_cast<unsigned>(64 - __builtin_ctzll(capacity));
  for (size_t i = 0; i < old_capacity; ++i) {
    if (!old[i].component) continue;
    size_t at = home_of(old[i].hash);
    while (slots_[at].component) at = (at + 1) & (capacity_ - 1);
    slots_[at] = old[i];
  }
  delete[] old;
}

void TComponentNames::Reserve(size_t count) {
  if (set_aside_) return;
  size_t capacity = capacity_ ? capacity_ : 4;
  while (count * 2 > capacity) capacity *= 2;
  if (capacity != capacity_) resize(capacity);
}

void TComponentNames::Add(TComponent* component, const AnsiString& name, uint32_t hash) {
  if (set_aside_) return;
  if ((count_ + 1) * 2 > capacity_) resize(capacity_ ? capacity_ * 2 : 4);
  size_t at = home_of(hash);
  for (; slots_[at].component; at = (at + 1) & (capacity_ - 1)) {
    const TSlot& slot = slots_[at];
    if (!shared_ && slot.hash == hash && slot.component != component && SameText(slot.component->Name(), name))
      shared_ = true;
  }
  slots_[at] = {hash, component};
  ++count_;
}

void TComponentNames::Remove(const TComponent* component, uint32_t hash) {
  if (count_ == 0) return;
  const size_t mask = capacity_ - 1;
  size_t hole = home_of(hash);
  for (;; hole = (hole + 1) & mask) {
    if (!slots_[hole].component) return;
    if (slots_[hole].component == component && slots_[hole].hash == hash) break;
  }
  // Moves back each later entry of the run whose home is not between the
  // hole and itself, so that every probe still reaches it.
  for (size_t next = (hole + 1) & mask; slots_[next].component; next = (next + 1) & mask) {
    const size_t from_home = (next - home_of(slots_[next].hash)) & mask;
    if (from_home >= ((next - hole) & mask)) {
      slots_[hole] = slots_[next];
      hole = next;
    }
  }
  slots_[hole] = {0, nullptr};
  if (--count_ == 0) shared_ = false;
}

TComponentNames::TFound TComponentNames::Find(const AnsiString& name, uint32_t hash) const {
  TFound found;
  if (!slots_) {
    found.scan = true;
    return found;
  }
  for (size_t at = home_of(hash); slots_[at].component; at = (at + 1) & (capacity_ - 1)) {
    const TSlot& slot = slots_[at];
    if (slot.hash != hash || !SameText(slot.component->Name(), name)) continue;
    if (found.component) {
      found = {nullptr, true};
      break;
    }
    found.component = slot.component;
    if (!shared_) break;
  }
  return found;
}

void TComponentNames::SetAside() {
  set_aside_ = true;
  delete[] slots_;
  slots_ = nullptr;
  capacity_ = 0;
  shift_ = 64;
  count_ = 0;
  shared_ = false;
}
