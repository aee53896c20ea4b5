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

#include "bench/abc_cube_file.h"
#include "components/cube/zerva_cube.h"
#include "components/views/zerva_slice.h"

namespace {

struct PivotFixture {
  PivotFixture() {
    bench::import_abc_cube(cube.get(), false);
    slice->get_dims()->Add("A", da_vertical, -1);
    slice->get_dims()->Add("B", da_horizontal, -1);
    slice->get_dims()->Add("C", da_outside, -1);
    slice->set_active(true);
    // C joins the arrangement once; the iterations only move it across.
    slice->get_dims()->Find("C")->MoveTo(da_horizontal, -1);
  }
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
