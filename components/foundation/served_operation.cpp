#include "components/foundation/served_operation.h"

#include "components/foundation/zerva_exceptions.h"
#include "components/foundation/zerva_message_ids.h"

void TServedOperation::add(const TObject* object, int err, TActivation activation, unsigned long found) {
  if (!object) return;
  // A handful per operation; one more is a fault of the library.
  if (count_ == entries_.size()) throw EOLAPEngineInternal(ERR_INTERNAL, "too many served objects", 0);
  entries_[count_++] = entry{object, TGoingFlag(object), err, activation, found};
}

bool TServedOperation::broken() const {
  for (size_t i = 0; i < count_; ++i)
    if (gone(entries_[i])) return true;
  return false;
}

void TServedOperation::raise() const {
  for (size_t i = 0; i < count_; ++i)
    if (gone(entries_[i])) throw EOLAPStateError(entries_[i].err);
  throw EOLAPStateError(ERR_S_INACTIVE);
}
