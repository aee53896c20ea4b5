// TComponentNames: an owner's named components by name, found in one probe
// of a flat table however many there are.
//
// Each entry is a component and the hash of its name (TTextHash, so names
// that SameText takes alike meet); a name is read from its component when
// one is compared, so the table holds no text and allocates nothing per
// entry. A component may be entered under a name it does not carry yet (a
// rename enters the new name before the old one goes), and one name may
// stand for several components (a descendant may rename one unchecked).
// An owner freeing all its components sets the table aside, dropping every
// entry at once instead of one by one.
#pragma once

#include <cstddef>

#include "platform/rtl/ansi_string.h"

class TComponent;

class TComponentNames {
 public:
  TComponentNames() = default;
  ~TComponentNames() { delete[] slots_; }
  TComponentNames(const TComponentNames&) = delete;
  TComponentNames& operator=(const TComponentNames&) = delete;

  // Enters component under name. std::bad_alloc leaves the table as it was.
  void Add(TComponent* component, const AnsiString& name);
  // Takes out one entry of component under name, if there is one.
  void Remove(const TComponent* component, const AnsiString& name);

  struct TFound {
    // The component of that name, or null.
    TComponent* component = nullptr;
    // Whether the components must be scanned instead: another has that name
    // too, or the table is set aside.
    bool scan = false;
  };
  TFound Find(const AnsiString& name) const;

  // Forgets every entry at once and gives the memory back; until Resume,
  // Add and Remove do nothing and Find answers scan.
  void SetAside();
  bool IsSetAside() const { return set_aside_; }
  // Takes entries again, from none.
  void Resume() { set_aside_ = false; }

 private:
  struct TSlot {
    size_t hash;
    TComponent* component;  // null: free
  };
  size_t home_of(size_t hash) const;
  // Doubles the table (makes the first one).
  void grow();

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
