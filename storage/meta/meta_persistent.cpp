/*
 * Views the bound object as a TPersistent for both jobs: an unbound object has a null owner and
 * reaches the writer as null.
 */
#include "storage/meta/meta_templates.h"

namespace Zervautils {

TComponent* TMetaPersistent::Owner() {
  auto* persistent = dynamic_cast<TPersistent*>(object);
  return persistent ? dynamic_cast<TComponent*>(persistent->GetOwner()) : nullptr;
}

void TMetaPersistent::WriteObjectProperties(TZervaMetaWriter* writer) {
  writer->WriteObjectProperties(dynamic_cast<TPersistent*>(object), get_stored_prop_names());
}

}  // namespace Zervautils
