/*
 * Writes a boolean field's value out, any nonzero Int becoming 1.
 */
#include "platform/db/boolean_field.h"

#include <cstring>

ZERVA_PUBLISHED(TBooleanField)

void TBooleanField::CopyData(const TFieldData& value, void* buffer) const {
  uint16_t v = value.Int ? 1 : 0;
  std::memcpy(buffer, &v, sizeof v);
}
