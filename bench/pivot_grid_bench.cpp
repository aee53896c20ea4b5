// Painting and scrolling the pivot grid (TZervaGrid) over a view of a cube
// of 3M records (dimensions A down and B across, about 230 values each,
// with totals; one fact), in a 1920 x 1080 window of the headless screen.
// BM_PaintFullGrid repaints the whole grid (headers and every data cell from
// the draw-cell cache); BM_ScrollOneRow moves the first row by one, which
// refills one row of the cache and repaints what moved. Targets: a full
// paint under 20 ms, a one-row scroll under 5 ms. The cube, slice and grid
// are built once, outside the timing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/abc_cube_file.h"
#include "components/cube/zerva_cube.h"
#include "components/grid/pivot_grid/grid_axis.h"
#include "components/grid/pivot_grid/grid_data_area.h"
#include "components/grid/pivot_grid/grid_view.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/zerva_slice.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/window_system.h"

namespace {

struct GridFixture {
  GridFixture() {
    bench::import_abc_cube(cube.get(), true);
    slice->get_dims()->Add("A", da_vertical, -1);
    slice->get_dims()->Add("B", da_horizontal, -1);
    slice->get_dims()->Add("C", da_outside, -1);
    window = new TCustomControl(nullptr);
    window->SetBounds(0, 0, 1920, 1080);
    window->HandleNeeded();
    grid = new TZervaGrid(window);
    grid->SetParent(window);
    grid->SetBounds(0, 0, 1920, 1080);
    TGridView* view = grid->get_view();
    view->set_slice(slice.get());
    view->get_facts()->Add("S", "")->set_visible(true);
    grid->set_active(true);
    PaintInvalidWindows();
  }
  ~GridFixture() {
    window->Free();
    headless::reset();
  }
  std::unique_ptr<TZervaCube> cube = std::make_unique<TZervaCube>(nullptr);
  std::unique_ptr<TZervaSlice> slice = std::make_unique<TZervaSlice>(nullptr, cube.get());
  TCustomControl* window = nullptr;
  TZervaGrid* grid = nullptr;
};

GridFixture& fixture() {
  static GridFixture f;
  return f;
}

void BM_PaintFullGrid(benchmark::State& state) {
  GridFixture& f = fixture();
  for (auto _ : state) {
    f.grid->Invalidate();
    f.grid->data_area()->Invalidate();
    PaintInvalidWindows();
  }
  state.counters["rows"] = f.grid->get_axis(da_vertical)->get_length();
  state.counters["columns"] = f.grid->get_axis(da_horizontal)->get_length();
  state.counters["visible_cells"] = f.grid->data_area()->VisibleColCount() * f.grid->data_area()->VisibleRowCount();
}
BENCHMARK(BM_PaintFullGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScrollOneRow(benchmark::State& state) {
  GridFixture& f = fixture();
  TGridAxis* rows = f.grid->get_axis(da_vertical);
  const int last = rows->get_length() - f.grid->data_area()->VisibleRowCount() - 1;
  for (auto _ : state) {
    const int next = rows->first_cell() + 1;
    rows->set_first_cell(next > last ? 0 : next);
    PaintInvalidWindows();
  }
  state.counters["first_row"] = rows->first_cell();
}
BENCHMARK(BM_ScrollOneRow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
