// Must not compile: objects of the model go back with the default
// alignment, so a class aligned past it is refused.
#include "platform/classes/collection.h"

class TWideItem : public TCollectionItem {
  ZERVA_CLASS(TWideItem, TCollectionItem)
  using TCollectionItem::TCollectionItem;
  alignas(64) char payload[64] = {};
};

ZERVA_PUBLISHED(TWideItem)
