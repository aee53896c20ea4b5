// Owned collections of the library's components.
//
// TWRefOwnedCollection can be weakly referenced and ignores an EndUpdate
// without a matching BeginUpdate. TZervaBaseCollection reports changes as bit
// sets: do_changed inside an update bracket collects them, and the outermost
// EndUpdate passes them on once to on_changed together with 0x40000000, the
// sign that the change comes from a closed bracket; a bracket without
// changes calls nothing. Assign runs inside one bracket.
#pragma once

#include "components/foundation/weak_reference.h"
#include "platform/classes/collection.h"

class TWRefOwnedCollection : public TOwnedCollection {
  ZERVA_CLASS(TWRefOwnedCollection, TOwnedCollection)

  using wref_root = TWRefOwnedCollection;
  TWRefOwnedCollection(TPersistent* owner, TMetaClass* item_class) : TOwnedCollection(owner, item_class) {}
  void EndUpdate() override;

  WRefPassive::TWeakRefHolder<TWRefOwnedCollection> wref_holder{this};
};

class TZervaBaseCollection : public TWRefOwnedCollection {
  ZERVA_CLASS(TZervaBaseCollection, TWRefOwnedCollection)

  TZervaBaseCollection(TPersistent* owner, TMetaClass* item_class) : TWRefOwnedCollection(owner, item_class) {}

  // Nothing for the collection itself; otherwise assign() inside a bracket.
  void Assign(TPersistent* source) override;
  void BeginUpdate() override;
  // Delivers the collected bits when the outermost bracket closes; an
  // unbalanced call leaves the count at 0.
  void EndUpdate() override;
  // Collects bits inside a bracket; outside, passes them on (0 stands for
  // the collected bits).
  void do_changed(unsigned bits);
  int update_count() const { return update_count_; }

 protected:
  virtual void assign(TPersistent* source) { TCollection::Assign(source); }
  virtual void on_changed(unsigned) {}

 private:
  int update_count_ = 0;
  unsigned pending_ = 0;
};
