// The 3M-record hypercubes the permutation and view benchmarks group: three
// dimensions whose codes are drawn from a fixed pseudo-random sequence, and
// one fact (record number % 100). The shared cube has cardinalities 250, 12
// and 250 (a huge view); the typical cube 20, 10 and 12 (a usual pivot).
// Each is built on first use and kept for the process.
#pragma once

#include <malloc.h>

#include <vector>

#include "bench/random_cube.h"
#include "engine/grouping/hyper_cube.h"
#include "support/pvarn/smart_ptr.h"

namespace KVOLAP::bench {

constexpr unsigned kRecords = 3'000'000;
inline const int kCardinalities[] = {250, 12, 250};

inline PTDirectSmartPtr<HyperCube> codes_cube(const std::vector<int>& cardinalities) {
  // Freed memory stays in the process: iterations pay no page faults.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  PTDirectSmartPtr<HyperCube> c = random_cube(kRecords, cardinalities, 1);
  double* fact = c->facts(0);
  for (unsigned r = 0; r < kRecords; ++r) fact[r] = r % 100;
  return c;
}

inline HyperCube* shared_cube() {
  static PTDirectSmartPtr<HyperCube> cube =
      codes_cube({kCardinalities[0], kCardinalities[1], kCardinalities[2]});
  return cube.get();
}

inline HyperCube* typical_cube() {
  static PTDirectSmartPtr<HyperCube> cube = codes_cube({20, 10, 12});
  return cube.get();
}

}  // namespace KVOLAP::bench
