/*
 * Change bits reported inside nested update brackets gather in one field and go out in a single
 * call when the outermost closes.
 */
#include "components/foundation/zerva_base_collection.h"

#include "components/foundation/notify_chain.h"
#include "components/foundation/updating.h"

ZERVA_PUBLISHED(TWRefOwnedCollection)
ZERVA_PUBLISHED(TZervaBaseCollection)

void TWRefOwnedCollection::EndUpdate() {
  if (UpdateCount() != 0) TOwnedCollection::EndUpdate();
}

void TZervaBaseCollection::Assign(TPersistent* source) {
  if (source == this) return;
  {
    TUpdating<TZervaBaseCollection> bracket(this);
    assign(source);
  }
  TInDestructor::TakeEnding();
}

void TZervaBaseCollection::BeginUpdate() {
  if (update_count_ <= 0) pending_ = NOTIFY_BRACKET_CLOSED;
  ++update_count_;
}

void TZervaBaseCollection::EndUpdate() {
  // do_changed only collects while the count is positive, so the count drops first.
  if (update_count_ > 0) --update_count_;
  if (update_count_ == 0) do_changed(pending_);
}

void TZervaBaseCollection::do_changed(unsigned bits) {
  if (update_count_ > 0) {
    pending_ |= bits;
    return;
  }
  if (bits == 0) bits = pending_;
  pending_ = 0;
  // A bracket that collected 1 and 4 delivers 0x40000005; the mark alone is no change.
  if (bits & ~NOTIFY_BRACKET_CLOSED) on_changed(bits);
}
