// A full view over 3M cube records: two dimensions on the rows, one on the
// columns, with subtotals and grand totals; each iteration arranges a new
// slice, constructs the view and reads the sum at every cell. The re-pivot
// changes the order of a built slice (Slice::set_permutation, alternating
// the two row dimensions) and reads every cell of its view again. Codes are
// drawn at random; the huge case has cardinalities 250, 12 and 250 (816k
// cells), the typical one 20, 10 and 12 (2.9k cells). Each cube is built
// once, outside the timing.
#include <benchmark/benchmark.h>

#include <climits>

#include "bench/random_codes_cube.h"
#include "engine/facts/aggregator.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/facts_registry.h"
#include "engine/views/slice.h"
#include "engine/views/view.h"

namespace {

using namespace KVOLAP;

// A fact set that uses the sum of the cube's fact column; answers the fact.
PTDirectSmartPtr<FactSet> sum_facts(HyperCube* cube, int& fact) {
  PTDirectSmartPtr<FactsRegistry> registry(new FactsRegistry(cube));
  fact = registry->add_basic_fact(0, kAggSum)->number();
  PTDirectSmartPtr<FactSet> facts(new FactSet(registry));
  facts->use_fact(static_cast<unsigned>(fact), true);
  return facts;
}

// Reads every cell; answers the total of the values.
double read_cells(View& view, int fact) {
  double total = 0;
  const int rows = view.axis(0).size(), columns = view.axis(1).size();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const View::Cell cell(view, c, r);
      if (cell.point.group >= 0) total += cell.value(fact);
    }
  return total;
}

void set_cells(benchmark::State& state, View& view) {
  state.counters["cells"] = static_cast<double>(view.axis(0).size()) * view.axis(1).size();
}

void BM_FullView(benchmark::State& state, HyperCube* (*cube)()) {
  int fact = 0;
  const PTDirectSmartPtr<FactSet> facts = sum_facts(cube(), fact);
  const simple_vector<int> order{0, 1, 2};
  for (auto _ : state) {
    PTDirectSmartPtr<Slice> slice(new Slice(facts, order, 1, simple_vector<int>(), Slice::HOR));
    PTDirectSmartPtr<View> view(new View(slice, INT_MAX, INT_MAX));
    benchmark::DoNotOptimize(read_cells(*view, fact));
    set_cells(state, *view);
  }
}

void BM_Repivot(benchmark::State& state, HyperCube* (*cube)()) {
  int fact = 0;
  const PTDirectSmartPtr<FactSet> facts = sum_facts(cube(), fact);
  const simple_vector<int> orders[] = {{0, 1, 2}, {1, 0, 2}};
  PTDirectSmartPtr<Slice> slice(new Slice(facts, orders[0], 1, simple_vector<int>(), Slice::HOR));
  PTDirectSmartPtr<View> view(new View(slice, INT_MAX, INT_MAX));
  read_cells(*view, fact);
  int next = 1;
  for (auto _ : state) {
    slice->set_permutation(orders[next], 1, Slice::ANY);
    next ^= 1;
    benchmark::DoNotOptimize(read_cells(*view, fact));
    set_cells(state, *view);
  }
}

BENCHMARK_CAPTURE(BM_FullView, huge, bench::shared_cube)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FullView, typical, bench::typical_cube)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Repivot, huge, bench::shared_cube)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Repivot, typical, bench::typical_cube)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
