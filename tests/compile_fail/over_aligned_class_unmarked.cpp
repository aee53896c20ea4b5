// Must not compile: objects of the model go back with the default
// alignment, so one of a class aligned past it may not be made, whatever
// macros its class uses.
#include "platform/classes/collection.h"

class TWideItem : public TCollectionItem {
 public:
  using TCollectionItem::TCollectionItem;
  alignas(64) char payload[64] = {};
};

TCollectionItem* make_wide_item() { return new TWideItem(nullptr); }
