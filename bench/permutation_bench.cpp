// Grouping 3M cube records into a permutation of 2 and 3 dimensions, and
// re-ordering a built permutation (a derived permutation whose chain swaps
// the first two dimensions). Codes are drawn at random with cardinalities
// 250, 12 and 250, so the 2-dimension key packs into 12 bits and the
// 3-dimension key into 20. The cube is built once, outside the timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/random_codes_cube.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/facts_registry.h"
#include "engine/grouping/hyper_cube.h"
#include "engine/views/permutation.h"

namespace {

using namespace KVOLAP;

using bench::kRecords;
using bench::shared_cube;

simple_vector<int> chain(int dims) {
  simple_vector<int> v(static_cast<std::size_t>(dims));
  for (int i = 0; i < dims; ++i) v[static_cast<std::size_t>(i)] = i;
  return v;
}

void BM_BuildPermutation(benchmark::State& state) {
  PTDirectSmartPtr<FactSet> facts(new FactSet(new FactsRegistry(shared_cube())));
  const simple_vector<int> dims = chain(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    PTDirectSmartPtr<Permutation> p(new Permutation(facts, dims, dims, 127));
    benchmark::DoNotOptimize(p->key_count());
  }
  state.counters["records_per_second"] =
      benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReorderPermutation(benchmark::State& state) {
  PTDirectSmartPtr<FactSet> facts(new FactSet(new FactsRegistry(shared_cube())));
  const int n = static_cast<int>(state.range(0));
  const simple_vector<int> dims = chain(n);
  simple_vector<int> swapped = chain(n);
  std::swap(swapped[0], swapped[1]);
  PTDirectSmartPtr<Permutation> parent(new Permutation(facts, dims, dims, 127));
  for (auto _ : state) {
    PTDirectSmartPtr<Permutation> p(new Permutation(*parent, swapped, 127));
    benchmark::DoNotOptimize(p->key_count());
  }
  state.counters["records_per_second"] =
      benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_BuildPermutation)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReorderPermutation)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
