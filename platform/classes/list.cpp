/*
 * Implements the lists over a vector of raw pointers, with ownership added purely through the
 * virtual Notify. Each change is made in the vector first and reported afterwards, so a handler
 * sees the list as it then stands. Null items are stored but not reported.
 */
#include "platform/classes/list.h"

#include <algorithm>

#include "platform/rtl/sys_const.h"

ZERVA_PUBLISHED(TList)
ZERVA_PUBLISHED(TObjectList)
ZERVA_PUBLISHED(TClassList)

TList::~TList() { items_.clear(); }

void TList::check_index(int index) const {
  if (index < 0 || index >= Count()) throw EListError(SListIndexError, {index});
}

void* TList::Items(int index) const {
  check_index(index);
  return items_[static_cast<size_t>(index)];
}

void TList::SetItem(int index, void* item) {
  check_index(index);
  void* old = items_[static_cast<size_t>(index)];
  // Storing the same pointer again must stop here: an owning list would otherwise free the object
  // it has just kept.
  if (old == item) return;
  items_[static_cast<size_t>(index)] = item;
  if (old) Notify(old, lnDeleted);
  if (item) Notify(item, lnAdded);
}

int TList::IndexOf(const void* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TList::Add(void* item) {
  items_.push_back(item);
  if (item) Notify(item, lnAdded);
  return Count() - 1;
}

void TList::Insert(int index, void* item) {
  if (index < 0 || index > Count()) throw EListError(SListIndexError, {index});
  items_.insert(items_.begin() + index, item);
  if (item) Notify(item, lnAdded);
}

void TList::Delete(int index) {
  check_index(index);
  void* item = items_[static_cast<size_t>(index)];
  items_.erase(items_.begin() + index);
  if (item) Notify(item, lnDeleted);
}

int TList::Remove(void* item) {
  const int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

void* TList::ExtractItem(void* item, TDirection direction) {
  int index = -1;
  if (direction == FromBeginning) {
    index = IndexOf(item);
  } else {
    const auto found = std::find(items_.rbegin(), items_.rend(), item);
    // Turns the reverse iterator into a forward index: in A B A, searching for A from the end
    // gives a distance of 3, hence index 2.
    if (found != items_.rend()) index = static_cast<int>(items_.rend() - found) - 1;
  }
  if (index < 0) return nullptr;
  items_.erase(items_.begin() + index);
  if (item) Notify(item, lnExtracted);
  return item;
}

void TList::Exchange(int index1, int index2) {
  check_index(index1);
  check_index(index2);
  std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
}

void TList::Move(int from, int to) {
  if (from == to) return;
  check_index(from);
  check_index(to);
  void* item = items_[static_cast<size_t>(from)];
  items_.erase(items_.begin() + from);
  // The target index counts after the removal: Move(0, 2) turns A B C D into B C A D.
  items_.insert(items_.begin() + to, item);
}

void TList::Clear() {
  while (!items_.empty()) Delete(Count() - 1);
}

// Clearing has to happen here: once ~TList runs, Notify no longer reaches this class's override,
// and owned objects would not be freed.
TObjectList::~TObjectList() { Clear(); }

void TObjectList::Notify(void* item, TListNotification action) {
  if (OwnsObjects && action == lnDeleted) static_cast<TObject*>(item)->Free();
}
