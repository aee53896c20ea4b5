// A cube of benchmark records whose dimension codes are drawn from a fixed
// linear congruential sequence, so every run measures the same data. The
// fact columns are left for the benchmark to fill.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/grouping/hyper_cube.h"

namespace KVOLAP::bench {

inline PTDirectSmartPtr<HyperCube> random_cube(unsigned records,
                                                       const std::vector<int>& cardinalities,
                                                       unsigned facts) {
  const auto dims = static_cast<unsigned>(cardinalities.size());
  PTDirectSmartPtr<HyperCube> cube(new HyperCube(records, dims, facts));
  std::uint32_t x = 12345;
  for (unsigned d = 0; d < dims; ++d) {
    int* codes = cube->codes(d);
    for (unsigned r = 0; r < records; ++r) {
      x = x * 1664525u + 1013904223u;
      codes[r] = static_cast<int>((x >> 8) % static_cast<std::uint32_t>(cardinalities[d]));
    }
    cube->cardinalities[d] = cardinalities[d];
  }
  return cube;
}

}  // namespace KVOLAP::bench
