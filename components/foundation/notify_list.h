// The client list of a notification chain (notify_chain.h): entries in the
// order of adding, each live (it names its item) or dead (its item was
// removed or destroyed). A dead entry keeps its place until compact(), so
// that positions stay put while a list is delivered to or a bracket is open.
//
// Each item knows its live entries (one per list it is registered in) and
// kills them when it is destroyed, so that a list knows its dead entries
// without a scan. A short list finds an item's entry by a scan; one that
// grows past kIndexedFrom entries keeps an index of its live entries, so
// adding, removing, a destruction and compacting cost constant time per
// entry however long a list grows. Not copyable; main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>

class notify_item_t;
class notify_list_t;

struct notify_entry_t {
  // Null once the entry is dead.
  notify_item_t* item;
  notify_list_t* list;
  // Neighbours in the list.
  notify_entry_t* prev = nullptr;
  notify_entry_t* next = nullptr;
  // Neighbours among the item's live entries.
  notify_entry_t* item_prev = nullptr;
  notify_entry_t* item_next = nullptr;
  // The list's next dead entry, once dead.
  notify_entry_t* next_dead = nullptr;
};

class notify_list_t {
 public:
  notify_list_t() = default;
  // Frees every entry; the live ones leave their items first.
  ~notify_list_t();
  notify_list_t(const notify_list_t&) = delete;
  notify_list_t& operator=(const notify_list_t&) = delete;

  // Entries, dead ones included.
  size_t size() const { return size_; }
  notify_entry_t* first() const { return first_; }
  // The live entry of item, or null.
  notify_entry_t* live_entry(const notify_item_t& item) const;
  // Position of item's live entry, dead entries counted; -1 when absent.
  int index_of(const notify_item_t& item) const;

  // Appends a live entry for item. REQUIRES: item has none here.
  void append(notify_item_t& item);
  // Lists this long and longer are indexed.
  static constexpr size_t kIndexedFrom = 9;
  // Makes a live entry dead; it stays in place.
  static void kill(notify_entry_t* entry);
  // Frees the dead entries; the others keep their order.
  void compact();

 private:
  // Takes a live entry off its item's live entries.
  static void leave_item(notify_entry_t* entry);
  // Enters every live entry in a new index.
  void make_index();
  // A new live entry for item, not yet linked: own_entry_ when it is free.
  notify_entry_t* new_entry(notify_item_t& item);
  void free_entry(notify_entry_t* entry);

  notify_entry_t* first_ = nullptr;
  notify_entry_t* last_ = nullptr;
  notify_entry_t* dead_ = nullptr;
  size_t size_ = 0;
  // The live entries by item, made when the list grows to kIndexedFrom.
  using index_t = std::unordered_map<const notify_item_t*, notify_entry_t*>;
  std::unique_ptr<index_t> live_;
  // An entry the list holds itself, so that a list of one client (as most
  // are) costs no allocation of its own; any place in the order may use it.
  notify_entry_t own_entry_{nullptr, nullptr};
  bool own_entry_used_ = false;
};
