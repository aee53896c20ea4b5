// Notification chains: a sender tells the objects that depend on it what
// changed, as a set of bits, without owning them or knowing their classes.
//
// The sender keeps a notify_chain_t; each interested object owns a
// notify_item_t (usually a notify_listener_t or notify_client_t) and adds it
// to the chain. An item that is destroyed drops out of every chain it is in
// by itself: its entries die, and compaction frees them. Clients are called
// in the order they were added. Bits sent inside BeginUpdate/EndUpdate are
// collected and delivered once when the outermost bracket closes. While a
// chain delivers, its list is detached: notifications of the same chain
// raised by a client reach nobody (a client may take their bits, missed,
// before the delivery ends), and a client removed meanwhile is not called
// any more. A client added meanwhile goes to a list of its own, which
// follows the delivered clients when the delivery ends (an item already
// there is not added twice); until then index_of and item_count answer for
// that list alone: -1 and 0 while nothing was added, 0 and 1 after the
// first addition. Adding, removing and compacting cost constant time per
// client, however many a chain holds.
//
// Bits: 0x40000000 is never delivered; 0x80000000 alone (the sender is being
// destroyed) goes to object_destroying, any other set to notify.
// Main thread only.
#pragma once

#include <memory>
#include <utility>

#include "components/foundation/notify_list.h"
#include "platform/rtl/closure.h"

class TObject;

inline constexpr unsigned NOTIFY_CAPTION_CHANGED = 0x00000800;
inline constexpr unsigned NOTIFY_PERSISTABLE_CHANGED = 0x10000000;
inline constexpr unsigned NOTIFY_BRACKET_CLOSED = 0x40000000;
inline constexpr unsigned NOTIFY_DESTROYING = 0x80000000;

class notify_item_t {
 public:
  notify_item_t() = default;
  notify_item_t(const notify_item_t&) = delete;
  notify_item_t& operator=(const notify_item_t&) = delete;
  // Leaves every chain: its entries die where they stand.
  virtual ~notify_item_t();

  virtual void notify(TObject* sender, unsigned bits) = 0;
  virtual void object_destroying(TObject*) {}

 private:
  friend class notify_list_t;
  // The item's live entries, one per list it is registered in.
  notify_entry_t* entries_ = nullptr;
};

// Forwards changes to a closure (nothing when none is assigned).
class notify_listener_t : public notify_item_t {
 public:
  using TChangeEvent = TClosure<void(TObject* sender, unsigned bits)>;

  notify_listener_t() = default;
  explicit notify_listener_t(TChangeEvent on_change) : OnChange(std::move(on_change)) {}
  void notify(TObject* sender, unsigned bits) override {
    if (OnChange) OnChange.Tell(sender, bits);
  }

  TChangeEvent OnChange;
};

// Also forwards the sender's destruction to a second closure.
class notify_client_t : public notify_listener_t {
 public:
  using TDestroyEvent = TClosure<void(TObject* sender)>;

  notify_client_t() = default;
  notify_client_t(TChangeEvent on_change, TDestroyEvent on_destroy)
      : notify_listener_t(std::move(on_change)), OnDestroy(std::move(on_destroy)) {}
  void object_destroying(TObject* sender) override {
    if (OnDestroy) OnDestroy.Tell(sender);
  }

  TDestroyEvent OnDestroy;
};

class notify_chain_t {
 public:
  // sender is passed to every client; it may be null (then no client ever
  // hears of a destruction).
  explicit notify_chain_t(TObject* sender) : sender_(sender) {}
  // The object whose chain it is (a member of it), or null.
  TObject* sender() const { return sender_; }
  // Frees the list, not the clients. A chain destroyed by one of its clients
  // during a delivery ends that delivery safely.
  ~notify_chain_t();
  notify_chain_t(const notify_chain_t&) = delete;
  notify_chain_t& operator=(const notify_chain_t&) = delete;

  // Registers item once.
  void add(notify_item_t& item);
  // Unregisters item; nothing when it is not registered.
  void remove(notify_item_t& item);
  // Position of item, -1 when absent.
  int index_of(const notify_item_t& item);
  // Entries of the list, dead ones included.
  int item_count() const;
  void clear();
  // Drops dead entries, outside update brackets only (positions stay put
  // while a bracket is open).
  void _compact();

  // Delivers bits at once.
  void _notify(unsigned bits);
  void destroy_notification() { _notify(NOTIFY_DESTROYING); }
  // Delivers at once outside a bracket, collects inside one.
  void notify(unsigned bits);

  void BeginUpdate();
  // Delivers the collected bits when the outermost bracket closes.
  void EndUpdate();
  int update_count() const { return update_count_; }

  // The bits raised since the delivery in progress began, which reached
  // nobody, and forgets them; 0 outside a delivery. For a client that may
  // change the sender while it is told of a change.
  unsigned take_missed() { return std::exchange(missed_, 0u); }

  // How many notices the chain was given, delivered or not (collected in a
  // bracket, missed during a delivery): what a reader of the sender saw may
  // not hold once it moved.
  unsigned raised() const { return raised_; }

 private:
  void deliver(unsigned bits);

  TObject* sender_;
  std::unique_ptr<notify_list_t> clients_;
  // The list being delivered to while it is detached, else null.
  notify_list_t* delivering_ = nullptr;
  // Set by the destructor when it runs during a delivery.
  bool* destroyed_ = nullptr;
  int update_count_ = 0;
  unsigned pending_ = 0;
  unsigned missed_ = 0;
  unsigned raised_ = 0;
};
