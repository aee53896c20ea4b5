// TComponentNames: an owner's named components by name, found in one probe
// of a flat table however many there are.
//
// Each entry is a component and the hash of its name (HashOf, so names that
// SameText takes alike meet); a name is read from its component when one is
// compared, so the table holds no text and allocates nothing per entry. A
// component may be entered under a name it does not carry yet (a rename
// enters the new name before the old one goes), and one name may stand for
// several components (a descendant may rename one unchecked).
// The table is made when first entered (or reserved); until then, and once
// set aside (an owner freeing all its components drops every entry at once
// instead of one by one), Find answers scan.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/rtl/ansi_string.h"

class TComponent;

class TComponentNames {
 public:
  // Owners of up to this many components keep no table: comparing the
  // names' hashes one by one costs less than making and freeing one.
  static constexpr size_t kScannedUpTo = 32;

  // TTextHash folded to 32 bits, as components keep it beside their names.
  static uint32_t HashOf(const AnsiString& name) {
    const uint64_t hash = TTextHash()(name);
    return static_cast<uint32_t>(hash ^ (hash >> 32));
  }

  TComponentNames() = default;
  ~TComponentNames() { delete[] slots_; }
  TComponentNames(const TComponentNames&) = delete;
  TComponentNames& operator=(const TComponentNames&) = delete;

  // Whether the table is made.
  bool Made() const { return slots_ != nullptr; }
  // Makes room for count entries in all, so that adding up to that many
  // allocates nothing. std::bad_alloc leaves the table as it was.
  void Reserve(size_t count);
  // Enters component under name, whose HashOf is hash. std::bad_alloc leaves
  // the table as it was.
  void Add(TComponent* component, const AnsiString& name, uint32_t hash);
  // Takes out one entry of component under the name of that hash, if there
  // is one.
  void Remove(const TComponent* component, uint32_t hash);

  struct TFound {
    // The component of that name, or null.
    TComponent* component = nullptr;
    // Whether the components must be scanned instead: another has that name
    // too, or the table is not made.
    bool scan = false;
  };
  TFound Find(const AnsiString& name, uint32_t hash) const;

  // Forgets every entry at once and gives the memory back; until Resume,
  // Reserve and Add do nothing (and Find answers scan).
  void SetAside();
  bool IsSetAside() const { return set_aside_; }
  // Takes entries again, from none.
  void Resume() { set_aside_ = false; }

 private:
  struct TSlot {
    uint32_t hash;
    TComponent* component;  // null: free
  };
  size_t home_of(uint32_t hash) const;
  // Moves the entries to a table of capacity slots.
  void resize(size_t capacity);

  TSlot* slots_ = nullptr;
  size_t capacity_ = 0;  // a power of two, or 0
  // 64 less the bits of a position: home_of takes the top bits of a product.
  unsigned shift_ = 64;
  size_t count_ = 0;
  // Whether an entry was made under a name another entry had, since the
  // table was last empty: until then a found name is the only one.
  bool shared_ = false;
  bool set_aside_ = false;
};
