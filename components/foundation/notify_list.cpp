/*
 * Keeps each entry linked in the list's order and, while it is live, also among its item's
 * entries. Killing undoes the second link and queues the entry on dead_; compacting later undoes
 * the first and releases the storage. Entries are released through free_entry, because one of them
 * may be a member of the list itself.
 */
#include "components/foundation/notify_list.h"

#include "components/foundation/notify_chain.h"

// Needs entry->item still set, since the item holds the head of these links.
void notify_list_t::leave_item(notify_entry_t* entry) {
  if (entry->item_prev)
    entry->item_prev->item_next = entry->item_next;
  else
    entry->item->entries_ = entry->item_next;
  if (entry->item_next) entry->item_next->item_prev = entry->item_prev;
  entry->item_prev = entry->item_next = nullptr;
}

notify_list_t::~notify_list_t() {
  for (notify_entry_t* entry = first_; entry;) {
    notify_entry_t* const next = entry->next;
    // Dead entries already left their item in kill.
    if (entry->item) leave_item(entry);
    free_entry(entry);
    entry = next;
  }
}

notify_entry_t* notify_list_t::new_entry(notify_item_t& item) {
  if (own_entry_used_) return new notify_entry_t{&item, this};
  own_entry_ = notify_entry_t{&item, this};
  own_entry_used_ = true;
  return &own_entry_;
}

void notify_list_t::free_entry(notify_entry_t* entry) {
  // The member must not reach delete; clearing the flag lets a later append use it again.
  if (entry == &own_entry_)
    own_entry_used_ = false;
  else
    delete entry;
}

notify_entry_t* notify_list_t::live_entry(const notify_item_t& item) const {
  if (live_) {
    const auto found = live_->find(&item);
    return found == live_->end() ? nullptr : found->second;
  }
  for (notify_entry_t* entry = first_; entry; entry = entry->next)
    if (entry->item == &item) return entry;
  return nullptr;
}

void notify_list_t::make_index() {
  auto index = std::make_unique<index_t>();
  for (notify_entry_t* entry = first_; entry; entry = entry->next)
    if (entry->item) index->emplace(entry->item, entry);
  live_ = std::move(index);
}

int notify_list_t::index_of(const notify_item_t& item) const {
  const notify_entry_t* const wanted = live_entry(item);
  if (!wanted) return -1;
  int position = 0;
  for (const notify_entry_t* entry = first_; entry != wanted; entry = entry->next) ++position;
  return position;
}

void notify_list_t::append(notify_item_t& item) {
  // size_ counts dead entries too: with 8 present, the ninth append makes the index, which then
  // stays even if the list shrinks.
  if (!live_ && size_ + 1 >= kIndexedFrom) make_index();
  notify_entry_t* const entry = new_entry(item);
  // The entry is not linked yet, so when emplace throws, giving it back leaves list and item as
  // they were.
  try {
    if (live_) live_->emplace(&item, entry);
  } catch (...) {
    free_entry(entry);
    throw;
  }
  entry->prev = last_;
  (last_ ? last_->next : first_) = entry;
  last_ = entry;
  ++size_;
  entry->item_next = item.entries_;
  if (item.entries_) item.entries_->item_prev = entry;
  item.entries_ = entry;
}

void notify_list_t::kill(notify_entry_t* entry) {
  notify_list_t* const list = entry->list;
  // The index is keyed by the item, so this must come before the item is cleared.
  if (list->live_) list->live_->erase(entry->item);
  leave_item(entry);
  entry->item = nullptr;
  entry->next_dead = list->dead_;
  list->dead_ = entry;
}

void notify_list_t::compact() {
  // Follows the dead entries only, so the cost does not depend on how many live ones remain.
  while (notify_entry_t* const entry = dead_) {
    dead_ = entry->next_dead;
    (entry->prev ? entry->prev->next : first_) = entry->next;
    (entry->next ? entry->next->prev : last_) = entry->prev;
    --size_;
    free_entry(entry);
  }
}
