// A dimension's value table together with the record type of one value, so
// that value i (the address data->value(i)) can be read as a record whose one
// field is the value. Keeps the table alive; a PseudoDimData still needs its
// cube while read.
#pragma once

#include "engine/grouping/hyper_cube.h"
#include "support/ovt/type.h"

namespace KVOLAP {

class DimensionValues {
 public:
  // REQUIRES: data is not null.
  explicit DimensionValues(HyperCube::DimData* data);

  // Destroyed from the last member to the first: the table, then the type.
  ovt::SType type;
  PTDirectSmartPtr<HyperCube::DimData> data;
};

}  // namespace KVOLAP
