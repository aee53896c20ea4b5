// Pivoting an active slice component: a cube of 3M records read from a
// ';'-separated text file (dimensions A and B of about 230 values, C of 6,
// one fact), a slice with A down and B across, and each iteration moving C
// between the two axes. The time covers the slice dimension move and the
// engine slice's re-order; no view recomputes. The cube and the slice are
// built once, outside the timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "components/cube/zerva_cube.h"
#include "components/views/zerva_slice.h"

namespace {

struct PivotFixture {
  PivotFixture() {
    path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/slice_pivot_bench.csv";
    {
      std::ofstream out(path, std::ios::binary);
      std::uint32_t x = 12345;
      auto next = [&x](std::uint32_t n) {
        x = x * 1664525u + 1013904223u;
        return (x >> 8) % n;
      };
      for (int r = 0; r < 3000000; ++r)
        out << next(230) << ';' << next(231) << ';' << next(6) << ';' << next(1000) << '\n';
    }
    cube->get_dims()->Add("A", oft_Integer);
    cube->get_dims()->Add("B", oft_Integer);
    cube->get_dims()->Add("C", oft_Integer);
    cube->get_basefacts()->Add("V", dsa_SUM);
    cube->set_pregrouping(false);
    cube->ImportData(path, 0);
    std::remove(path.c_str());
    slice->get_dims()->Add("A", da_vertical, -1);
    slice->get_dims()->Add("B", da_horizontal, -1);
    slice->get_dims()->Add("C", da_outside, -1);
    slice->set_active(true);
    // C joins the arrangement once; the iterations only move it across.
    slice->get_dims()->Find("C")->MoveTo(da_horizontal, -1);
  }
  std::string path;
  std::unique_ptr<TZervaCube> cube = std::make_unique<TZervaCube>(nullptr);
  std::unique_ptr<TZervaSlice> slice = std::make_unique<TZervaSlice>(nullptr, cube.get());
};

void BM_MoveDimensionBetweenAxes(benchmark::State& state) {
  static PivotFixture fixture;
  TSliceDim* c = fixture.slice->get_dims()->Find("C");
  int rotations = 0;
  fixture.slice->OnRotated = TNotifyEvent([&rotations](TObject*) { ++rotations; });
  for (auto _ : state) {
    c->MoveTo(c->get_axis() == da_horizontal ? da_vertical : da_horizontal, -1);
    benchmark::DoNotOptimize(fixture.slice->slice(true)->slice->order().data());
  }
  state.counters["records"] = fixture.cube->engine_cube()->rows();
  state.counters["rotations"] = rotations;
}

BENCHMARK(BM_MoveDimensionBetweenAxes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
