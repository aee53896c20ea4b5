// The component benchmarks' cube source: 3M ';'-separated records of the
// integer dimensions A (about 230 values), B (231) and C (6) and the value V,
// from a fixed random sequence, and the cube fields that read them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/temporary_file.h"
#include "components/cube/zerva_cube.h"

namespace bench {

// Writes the records to a new file of its own in the temporary folder and
// returns its path; the caller removes it.
inline std::string write_abc_file() {
  std::string path = new_temporary_file("abc_cube");
  std::ofstream out(path, std::ios::binary);
  std::uint32_t x = 12345;
  auto next = [&x](std::uint32_t n) {
    x = x * 1664525u + 1013904223u;
    return (x >> 8) % n;
  };
  for (int r = 0; r < 3000000; ++r)
    out << next(230) << ';' << next(231) << ';' << next(6) << ';' << next(1000) << '\n';
  return path;
}

// The dimensions A, B, C and the base fact V in the file's column order.
inline void add_abc_fields(TZervaCube* cube) {
  cube->get_dims()->Add("A", oft_Integer);
  cube->get_dims()->Add("B", oft_Integer);
  cube->get_dims()->Add("C", oft_Integer);
  cube->get_basefacts()->Add("V", dsa_SUM);
}

// Reads the records into cube with the fields above (and, when sum_fact, the
// fact S = sum of V), without pregrouping; the file is removed afterwards.
inline void import_abc_cube(TZervaCube* cube, bool sum_fact) {
  const std::string path = write_abc_file();
  add_abc_fields(cube);
  if (sum_fact) cube->get_facts()->AddFormula("S", "SUM($self, V)");
  cube->set_pregrouping(false);
  cube->ImportData(path, 0);
  std::remove(path.c_str());
}

}  // namespace bench
