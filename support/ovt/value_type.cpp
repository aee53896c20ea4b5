/*
 * Resolves scalar ids to shared descriptors, and descriptors back to names.
 */
#include "support/ovt/value_type.h"

#include "support/ovt/scalar_desc_set.h"
#include "support/ovt/type_rep.h"

namespace ovt {

SValueType::SValueType(int id, int count)
    : desc_(scalar_desc(static_cast<unsigned char>(id))), count_(count) {}

std::string SValueType::name() const {
  const unsigned char id = desc_->scalar_id();
  // The struct id must mean that the descriptor is an STypeRep; the downcast is unchecked.
  if (id == id_struct) return static_cast<const STypeRep*>(desc_)->name().text();
  if (id == id_null) return "illegal";
  return SScalarDescSet::type_name(id);
}

}  // namespace ovt
