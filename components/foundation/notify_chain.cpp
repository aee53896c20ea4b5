#include "components/foundation/notify_chain.h"

#include "platform/rtl/call_out.h"

notify_item_t::~notify_item_t() {
  while (entries_) notify_list_t::kill(entries_);
}

notify_chain_t::~notify_chain_t() {
  if (destroyed_) *destroyed_ = true;
}

void notify_chain_t::add(notify_item_t& item) {
  if (!clients_) clients_ = std::make_unique<notify_list_t>();
  if (clients_->live_entry(item)) return;
  if (delivering_ && delivering_->live_entry(item)) return;
  clients_->append(item);
}

void notify_chain_t::remove(notify_item_t& item) {
  // A removal during a delivery also reaches the detached list, so the item
  // is not called for the rest of it and stays removed afterwards.
  if (delivering_) {
    if (notify_entry_t* entry = delivering_->live_entry(item)) notify_list_t::kill(entry);
  }
  if (!clients_) return;
  notify_entry_t* entry = clients_->live_entry(item);
  if (!entry) return;
  notify_list_t::kill(entry);
  _compact();
}

int notify_chain_t::index_of(const notify_item_t& item) {
  if (!clients_) return -1;
  _compact();
  return clients_->index_of(item);
}

int notify_chain_t::item_count() const { return clients_ ? static_cast<int>(clients_->size()) : 0; }

void notify_chain_t::clear() { clients_.reset(); }

void notify_chain_t::_compact() {
  if (update_count_ != 0 || !clients_) return;
  clients_->compact();
}

void notify_chain_t::_notify(unsigned bits) {
  bits &= ~NOTIFY_BRACKET_CLOSED;
  if (bits) ++raised_;
  if (bits && delivering_) missed_ |= bits;
  if (!bits || !clients_ || delivering_) return;
  // One call out for the whole delivery: every client hears, then the
  // operation that sent the notice learns what the clients freed.
  TCallOut out;
  deliver(bits);
  out.returned();
}

void notify_chain_t::deliver(unsigned bits) {
  // The walk checks for itself what went; the sender's operation learns it
  // when the delivery returns.
  const TFinalCalls checks_for_itself;
  std::unique_ptr<notify_list_t> list = std::move(clients_);
  bool destroyed = false;
  delivering_ = list.get();
  destroyed_ = &destroyed;
  missed_ = 0;
  TObject* const sender = sender_;

  // Puts the list back, also when a client raises; clients added during the
  // delivery follow the delivered ones.
  struct put_back {
    notify_chain_t* chain;
    std::unique_ptr<notify_list_t>& list;
    bool& destroyed;
    ~put_back() {
      if (destroyed) return;
      chain->delivering_ = nullptr;
      chain->destroyed_ = nullptr;
      chain->missed_ = 0;
      if (std::unique_ptr<notify_list_t> added = std::move(chain->clients_)) {
        for (notify_entry_t* entry = added->first(); entry; entry = entry->next)
          if (notify_item_t* item = entry->item; item && !list->live_entry(*item)) list->append(*item);
      }
      chain->clients_ = std::move(list);
    }
  } guard{this, list, destroyed};

  // Entries die in place during a delivery and are freed only by a
  // compaction of the chain's own list, which this one is not until it is
  // put back: the walk may go on from any entry.
  for (notify_entry_t* entry = list->first(); entry; entry = entry->next) {
    notify_item_t* client = entry->item;
    if (!client) continue;
    if (bits == NOTIFY_DESTROYING) {
      if (sender) client->object_destroying(sender);
    } else {
      client->notify(sender, bits);
    }
    if (destroyed) return;
  }
}

void notify_chain_t::notify(unsigned bits) {
  if (update_count_ <= 0) {
    _notify(bits);
  } else {
    if (bits & ~NOTIFY_BRACKET_CLOSED) ++raised_;
    pending_ |= bits;
  }
}

void notify_chain_t::BeginUpdate() {
  if (update_count_ == 0) pending_ = 0;
  ++update_count_;
}

void notify_chain_t::EndUpdate() {
  if (update_count_ == 0) return;
  if (--update_count_ == 0) _notify(pending_);
}
