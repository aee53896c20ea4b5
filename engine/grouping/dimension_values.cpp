#include "engine/grouping/dimension_values.h"

namespace KVOLAP {

DimensionValues::DimensionValues(HyperCube::DimData* d) : data(d) {
  const ovt::SFieldRep& field = d->cube->record_type->field(static_cast<int>(d->dim));
  if (field.type.desc()->scalar_id() == ovt::id_char) {
    // A text array becomes a one-field record type of that capacity.
    ovt::SLayout layout;
    layout.items.emplace_back(ovt::id_char, field.type.count(), field.flags, field.name);
    type = ovt::SType(std::string(), layout);
  } else {
    type = ovt::SType(field.type.desc()->scalar_id());
  }
}

}  // namespace KVOLAP
