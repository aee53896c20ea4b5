// A formula fact, the ratio of two sums ("x / y"), read at every point of
// the root and chain levels of a permutation over 3M cube records, against
// the same two sums read alone and a native algorithm computing the ratio.
// Codes are drawn at random with cardinalities 250, 12 and 250; with 3
// dimensions the deepest level has about 750,000 groups. The cube and the
// permutation are built once; each iteration starts from empty fact caches.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/aggregator.h"
#include "engine/dpoint.h"
#include "engine/fact_set.h"
#include "engine/facts_registry.h"
#include "engine/formula_compiler.h"
#include "engine/formula_fact.h"
#include "engine/hyper_cube.h"
#include "engine/permutation.h"
#include "random_cube.h"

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

enum class Read { kSums, kFormula, kNative };

void run(benchmark::State& state, Read read) {
  PTDirectSmartPtr<FactsRegistry> registry(new FactsRegistry(shared_cube()));
  PTDirectSmartPtr<FactSet> facts(new FactSet(registry));
  const int sum = registry->add_basic_fact(0, kAggSum)->number();
  const int quantity = registry->add_basic_fact(1, kAggSum)->number();
  std::vector<int> read_facts = {sum, quantity};
  if (read == Read::kFormula) {
    FormulaCompiler compiler;
    const CompiledFormulaP ratio = compiler.compile("x / y");
    read_facts = {add_formula_fact(*registry, ratio.get(), {sum, quantity})->number()};
  } else if (read == Read::kNative) {
    read_facts = {
        registry->add_calculated_fact(new NativeRatio, {sum, quantity}, kFactCached)->number()};
  }
  for (int f : read_facts) facts->use_fact(static_cast<unsigned>(f), true);

  const int n = static_cast<int>(state.range(0));
  simple_vector<int> dims(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) dims[static_cast<std::size_t>(i)] = i;
  PTDirectSmartPtr<Permutation> p(new Permutation(facts, dims, dims, 127));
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
        for (int f : read_facts) total += registry->fact(f)->value(point);
      }
    }
    benchmark::DoNotOptimize(total);
  }
  state.counters["points"] = static_cast<double>(points);
  state.counters["points_per_second"] = benchmark::Counter(
      static_cast<double>(points), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SumFacts(benchmark::State& state) {
  run(state, Read::kSums);
}
void BM_FormulaRatio(benchmark::State& state) {
  run(state, Read::kFormula);
}
void BM_NativeRatio(benchmark::State& state) {
  run(state, Read::kNative);
}

BENCHMARK(BM_SumFacts)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FormulaRatio)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NativeRatio)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
