/*
 * Publishes the three base classes, whose members are all inline.
 */
#include "components/foundation/wref_objects.h"

ZERVA_PUBLISHED(TWRefObject)
ZERVA_PUBLISHED(TWRefPersistent)
ZERVA_PUBLISHED(TWRefCollectionItem)
