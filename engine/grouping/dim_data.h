// The two value tables of a dimension: ArrayDimData holds the values in a
// DataArray (built from a data set or read from storage); PseudoDimData holds
// none, the value of a code being the code itself. Both point back at their
// cube without a reference; a PseudoDimData reads the cube's cardinality, so
// the cube must outlive its reads.
#pragma once

#include <vector>

#include "engine/data/data_array.h"
#include "engine/grouping/hyper_cube.h"

namespace KVOLAP {

class ArrayDimData final : public HyperCube::DimData {
 public:
  ArrayDimData(HyperCube* c, unsigned d, DataArray v) : DimData(c, d), values(std::move(v)) {}
  const void* value(unsigned code) const override {
    return values.data() + static_cast<std::size_t>(code) * values.element_size;
  }
  unsigned count() const override { return values.element_count; }
  // Shares the value block.
  DimData* clone(HyperCube* other) const override { return new ArrayDimData(other, dim, values); }

  DataArray values;
};

class PseudoDimData final : public HyperCube::DimData {
 public:
  using DimData::DimData;
  // Refills the codes whenever the cube's cardinality changed.
  const void* value(unsigned code) const override;
  // An unset cardinality (-1) counts as no values.
  unsigned count() const override {
    const int n = cube->cardinalities[dim];
    return n > 0 ? static_cast<unsigned>(n) : 0u;
  }
  DimData* clone(HyperCube* other) const override { return new PseudoDimData(other, dim); }

 private:
  mutable std::vector<int> codes_;
};

}  // namespace KVOLAP
