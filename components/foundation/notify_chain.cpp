#include "components/foundation/notify_chain.h"

#include <algorithm>

notify_chain_t::~notify_chain_t() {
  if (destroyed_) *destroyed_ = true;
}

notify_chain_t::reference_t* notify_chain_t::find(clients_t& list, const notify_item_t& item) {
  for (reference_t& ref : list)
    if (ref.peek() == &item) return &ref;
  return nullptr;
}

void notify_chain_t::add(notify_item_t& item) {
  if (!clients_) clients_ = std::make_unique<clients_t>();
  if (find(*clients_, item)) return;
  if (delivering_ && find(*delivering_, item)) return;
  clients_->emplace_back(&item);
}

void notify_chain_t::remove(notify_item_t& item) {
  // A removal during a delivery also reaches the detached list, so the item
  // is not called for the rest of it and stays removed afterwards.
  if (delivering_) {
    if (reference_t* ref = find(*delivering_, item)) *ref = reference_t();
  }
  if (!clients_) return;
  reference_t* ref = find(*clients_, item);
  if (!ref) return;
  *ref = reference_t();
  _compact();
}

int notify_chain_t::index_of(const notify_item_t& item) {
  if (!clients_) return -1;
  _compact();
  reference_t* ref = find(*clients_, item);
  return ref ? static_cast<int>(ref - clients_->data()) : -1;
}

void notify_chain_t::clear() { clients_.reset(); }

void notify_chain_t::_compact() {
  if (update_count_ != 0 || !clients_) return;
  std::erase_if(*clients_, [](const reference_t& ref) { return !ref.alive(); });
}

void notify_chain_t::_notify(unsigned bits) {
  bits &= ~NOTIFY_BRACKET_CLOSED;
  if (!bits || !clients_ || delivering_) return;

  std::unique_ptr<clients_t> list = std::move(clients_);
  bool destroyed = false;
  delivering_ = list.get();
  destroyed_ = &destroyed;
  TObject* const sender = sender_;

  // Puts the list back, also when a client raises; clients added during the
  // delivery follow the delivered ones.
  struct put_back {
    notify_chain_t* chain;
    std::unique_ptr<clients_t>& list;
    bool& destroyed;
    ~put_back() {
      if (destroyed) return;
      chain->delivering_ = nullptr;
      chain->destroyed_ = nullptr;
      if (std::unique_ptr<clients_t> added = std::move(chain->clients_)) {
        for (reference_t& ref : *added)
          if (notify_item_t* item = ref.peek(); item && !find(*list, *item)) list->push_back(ref);
      }
      chain->clients_ = std::move(list);
    }
  } guard{this, list, destroyed};

  for (size_t i = 0; i < list->size(); ++i) {
    notify_item_t* client = (*list)[i].peek();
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
