#include "engine/formula/env_singleton.h"

namespace KVOLAP::env {

namespace {

DOH* kept = nullptr;  // list of kept objects, made on the first registration

}  // namespace

void register_object(DOH* object) {
  if (!object) return;
  if (object != doh_none()) {
    if (!kept) kept = doh_new_list();
    doh_list_insert(kept, DOH_END, object);
  }
  doh_delete(object);
}

void shutdown() {
  if (kept) {
    // Newest first: a later object may use an earlier one.
    while (doh_len(kept) > 0) doh_list_delete(kept, DOH_END);
    doh_delete(kept);
    kept = nullptr;
  }
  doh_shutdown();
}

}  // namespace KVOLAP::env
