// A formula fact, the ratio of two sums ("x / y"), read at every cell of a
// view over 3M cube records and at every point of the root and chain levels
// of a permutation, against the same two sums read alone (read 0) and a
// native algorithm computing the ratio (read 2); the formula is read 1.
// Codes are drawn at random with cardinalities 250, 12 and 250. The view
// shows dimensions 0 and 1 down the rows and 2 across the columns (about
// 816,000 cells); with 3 dimensions the permutation's deepest level has
// about 750,000 groups. Each iteration starts from empty fact caches; the
// permutations are built outside the timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/facts/aggregator.h"
#include "engine/views/dpoint.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/facts_registry.h"
#include "engine/facts/formula_compiler.h"
#include "engine/facts/formula_fact.h"
#include "engine/grouping/hyper_cube.h"
#include "engine/views/permutation.h"
#include "engine/views/slice.h"
#include "engine/views/view.h"
#include "bench/random_cube.h"

namespace {

using namespace KVOLAP;

constexpr unsigned kRecords = 3'000'000;

HyperCube* shared_cube() {
  static PTDirectSmartPtr<HyperCube> cube = [] {
    PTDirectSmartPtr<HyperCube> c = bench::random_cube(kRecords, {250, 12, 250}, 2);
    for (unsigned r = 0; r < kRecords; ++r) {
      c->facts(0)[r] = r % 100;
      c->facts(1)[r] = r % 7 + 1;
    }
    return c;
  }();
  return cube.get();
}

// The ratio of its two source facts, without a formula.
struct NativeRatio : Algorithm {
  double calculate(AlgorithmContext& context) override {
    const DPoint point(*context.point);
    FactsRegistry& registry = *point.permutation->factset()->registry();
    return registry.fact(context.arguments_first[0])->value(point) /
           registry.fact(context.arguments_first[1])->value(point);
  }
};

// A registry and fact set over the cube and the facts that `read` reads.
struct Facts {
  explicit Facts(int read) {
    const int sum = registry->add_basic_fact(0, kAggSum)->number();
    const int quantity = registry->add_basic_fact(1, kAggSum)->number();
    read_facts = {sum, quantity};
    if (read == 1) {
      FormulaCompiler compiler;
      const CompiledFormulaP ratio = compiler.compile("x / y");
      read_facts = {add_formula_fact(*registry, ratio.get(), {sum, quantity})->number()};
    } else if (read == 2) {
      read_facts = {
          registry->add_calculated_fact(new NativeRatio, {sum, quantity}, kFactCached)->number()};
    }
    for (int f : read_facts) set->use_fact(static_cast<unsigned>(f), true);
  }

  PTDirectSmartPtr<FactsRegistry> registry{new FactsRegistry(shared_cube())};
  PTDirectSmartPtr<FactSet> set{new FactSet(registry)};
  std::vector<int> read_facts;
};

simple_vector<int> dims(const std::vector<int>& list) {
  simple_vector<int> v(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) v[i] = list[i];
  return v;
}

void BM_ViewCells(benchmark::State& state) {
  Facts facts(static_cast<int>(state.range(0)));
  std::int64_t cells = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PTDirectSmartPtr<Slice> slice(new Slice(facts.set, dims({0, 1, 2}), 1, dims({}), Slice::VER));
    slice->cell_permutation(0, 0);
    PTDirectSmartPtr<View> view(new View(slice, 2, 1));
    const int rows = view->axis(0).size();
    const int columns = view->axis(1).size();
    cells = static_cast<std::int64_t>(rows) * columns;
    state.ResumeTiming();
    double total = 0;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const View::Cell cell(*view, c, r);
        for (int f : facts.read_facts) total += cell.value(f);
      }
    benchmark::DoNotOptimize(total);
    state.PauseTiming();
    view.reset();
    slice.reset();
    state.ResumeTiming();
  }
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["cells_per_second"] =
      benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LevelPoints(benchmark::State& state) {
  Facts facts(static_cast<int>(state.range(0)));
  const int n = static_cast<int>(state.range(1));
  const simple_vector<int> chain =
      dims(n == 2 ? std::vector<int>{0, 1} : std::vector<int>{0, 1, 2});
  PTDirectSmartPtr<Permutation> p(new Permutation(facts.set, chain, chain, 127));
  std::int64_t points = 0;
  for (int l = -1; l < n; ++l) points += p->levels()[static_cast<std::size_t>(l + 1)].group_count();

  for (auto _ : state) {
    state.PauseTiming();
    p->reset_fact_caches();
    state.ResumeTiming();
    double total = 0;
    for (int l = -1; l < n; ++l) {
      const int groups = p->levels()[static_cast<std::size_t>(l + 1)].group_count();
      for (int g = 0; g < groups; ++g) {
        const DPoint point(Group{p.get(), l, g});
        for (int f : facts.read_facts) total += facts.registry->fact(f)->value(point);
      }
    }
    benchmark::DoNotOptimize(total);
  }
  state.counters["points"] = static_cast<double>(points);
  state.counters["points_per_second"] = benchmark::Counter(
      static_cast<double>(points), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ViewCells)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelPoints)
    ->ArgsProduct({{0, 1, 2}, {2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
