// Object-model base classes that can be weakly referenced (weak_reference.h):
// each adds only a holder to its base; the pool is that of the class itself.
#pragma once

#include "components/foundation/weak_reference.h"
#include "platform/classes/collection.h"

class TWRefObject : public TObject {
  ZERVA_CLASS(TWRefObject, TObject)

  using wref_root = TWRefObject;
  TWRefObject() = default;
  WRefPassive::TWeakRefHolder<TWRefObject> wref_holder{this};
};

class TWRefPersistent : public TPersistent {
  ZERVA_CLASS(TWRefPersistent, TPersistent)

  using wref_root = TWRefPersistent;
  TWRefPersistent() = default;
  WRefPassive::TWeakRefHolder<TWRefPersistent> wref_holder{this};
};

class TWRefCollectionItem : public TCollectionItem {
  ZERVA_CLASS(TWRefCollectionItem, TCollectionItem)

  using wref_root = TWRefCollectionItem;
  explicit TWRefCollectionItem(TCollection* collection) : TCollectionItem(collection) {}
  WRefPassive::TWeakRefHolder<TWRefCollectionItem> wref_holder{this};
};
