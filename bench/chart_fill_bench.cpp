// Filling a chart from a view of 1,000 x 12 cells: dimension A (1,000
// values) down, B (12 values) across, one record per cell, fact S = sum of
// V. Rows as categories make 12 series of 1,000 points; the default roles
// (columns as categories, rows as series) make 1,000 series of 12 points,
// 999 of them copies of the template. Each iteration is one rebuild of the
// chart from the active view. Target: under 20 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "bench/temporary_file.h"
#include "chart/chart_view.h"
#include "chart/zerva_chart.h"
#include "components/cube/zerva_cube.h"
#include "platform/chart/chart_series.h"

namespace {

std::string write_grid_file() {
  std::string path = bench::new_temporary_file("chart_grid");
  std::ofstream out(path, std::ios::binary);
  for (int a = 0; a < 1000; ++a)
    for (int b = 0; b < 12; ++b) out << a << ';' << b << ';' << (a * 12 + b) % 97 << '\n';
  return path;
}

struct ChartFixture {
  ChartFixture() {
    const std::string path = write_grid_file();
    cube->get_dims()->Add("A", oft_Integer);
    cube->get_dims()->Add("B", oft_Integer);
    cube->get_basefacts()->Add("V", dsa_SUM);
    cube->get_facts()->AddFormula("S", "SUM($self, V)");
    cube->ImportData(path, 0);
    std::remove(path.c_str());
    slice->get_dims()->Add("A", da_vertical, -1);
    slice->get_dims()->Add("B", da_horizontal, -1);
    TChartView* view = chart->get_view();
    view->set_slice(slice.get());
    view->get_facts()->Add("S", "")->set_visible(true);
    chart->set_active(true);
  }
  ~ChartFixture() {
    chart.reset();
    slice.reset();
  }
  std::unique_ptr<TZervaCube> cube = std::make_unique<TZervaCube>(nullptr);
  std::unique_ptr<TZervaSlice> slice = std::make_unique<TZervaSlice>(nullptr, cube.get());
  TOwnedPtr<TZervaChart> chart{new TZervaChart(nullptr)};
};

ChartFixture& fixture() {
  static ChartFixture f;
  return f;
}

void run(benchmark::State& state, TChartAxisSource category, TChartAxisSource split) {
  ChartFixture& f = fixture();
  TChartView* view = f.chart->get_view();
  view->set_axis(0, category);
  view->set_axis(2, split);
  for (auto _ : state) {
    view->rebuild_chart();
    benchmark::DoNotOptimize(f.chart->SeriesCount());
  }
  int points = 0;
  for (int i = 0; i < f.chart->SeriesCount(); ++i) points += f.chart->GetSeries(i)->Count();
  state.counters["series"] = f.chart->SeriesCount();
  state.counters["points"] = points;
}

void BM_FillChartRowsAsCategories(benchmark::State& state) { run(state, ca_vertical, ca_horizontal); }
void BM_FillChartRowsAsSeries(benchmark::State& state) { run(state, ca_horizontal, ca_vertical); }

}  // namespace

BENCHMARK(BM_FillChartRowsAsCategories)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillChartRowsAsSeries)->Unit(benchmark::kMillisecond);
