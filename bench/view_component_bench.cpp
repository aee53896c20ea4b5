// The view component over a cube of 3M records read from a ';'-separated
// text file (dimensions A and B of about 230 values, C of 6, base fact V and
// the formula fact S = SUM($self, V)), with A and C down, B across and
// totals. Activating the component view is measured against building the
// engine view alone over the same engine slice; reading every cell of fact S
// through TViewCell against the engine cells alone.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "components/cube/cube_fact.h"
#include "bench/abc_cube_file.h"
#include "components/cube/zerva_cube.h"
#include "components/views/view_cell.h"
#include "components/views/zerva_view.h"

namespace {

struct ViewFixture {
  ViewFixture() {
    bench::import_abc_cube(cube.get(), true);
    slice->get_dims()->Add("A", da_vertical, -1);
    slice->get_dims()->Add("C", da_vertical, -1);
    slice->get_dims()->Add("B", da_horizontal, -1);
    slice->set_active(true);
    view->set_slice(slice.get());
    fact = view->get_facts()->Add("S", "");
    fact->set_visible(true);
  }
  ~ViewFixture() {
    view.reset();
    slice.reset();
  }
  std::unique_ptr<TZervaCube> cube = std::make_unique<TZervaCube>(nullptr);
  std::unique_ptr<TZervaSlice> slice = std::make_unique<TZervaSlice>(nullptr, cube.get());
  std::unique_ptr<TZervaView> view = std::make_unique<TZervaView>(nullptr);
  TViewFact* fact = nullptr;
};

ViewFixture& fixture() {
  static ViewFixture f;
  return f;
}

void BM_ActivateComponentView(benchmark::State& state) {
  ViewFixture& f = fixture();
  for (auto _ : state) {
    f.view->set_active(true);
    benchmark::DoNotOptimize(f.view->get_vertical_axis()->get_length());
    state.PauseTiming();
    f.view->set_active(false);
    state.ResumeTiming();
  }
}

void BM_ActivateEngineView(benchmark::State& state) {
  ViewFixture& f = fixture();
  for (auto _ : state) {
    PTDirectSmartPtr<KVOLAP::View> view(new KVOLAP::View(f.slice->slice(true)->slice, INT_MAX, INT_MAX));
    benchmark::DoNotOptimize(view->axis(0).size());
    state.PauseTiming();
    view = nullptr;
    state.ResumeTiming();
  }
}

void BM_ReadCellsThroughViewCell(benchmark::State& state) {
  ViewFixture& f = fixture();
  f.view->set_active(true);
  const int rows = f.view->get_vertical_axis()->get_length();
  const int columns = f.view->get_horizontal_axis()->get_length();
  for (auto _ : state) {
    double sum = 0;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) sum += TViewCell(f.view.get(), c, r).get_value(f.fact).value;
    benchmark::DoNotOptimize(sum);
  }
  state.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(rows) * columns, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReadCellsThroughEngine(benchmark::State& state) {
  ViewFixture& f = fixture();
  f.view->set_active(true);
  KVOLAP::View& engine = f.view->engine();
  const int number = f.fact->no();
  const int rows = engine.axis(0).size();
  const int columns = engine.axis(1).size();
  for (auto _ : state) {
    double sum = 0;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) sum += KVOLAP::View::Cell(engine, c, r).value(number);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(rows) * columns, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ActivateEngineView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ActivateComponentView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ReadCellsThroughEngine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ReadCellsThroughViewCell)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
