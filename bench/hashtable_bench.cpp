// Insert and find of 1M int keys, against std::unordered_map as a baseline.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "support/pvarn/hashtable.h"

namespace {

constexpr int kKeys = 1'000'000;

// Spread keys, so that consecutive integers do not fill consecutive buckets.
std::vector<int> make_keys() {
  std::vector<int> keys(kKeys);
  std::uint32_t x = 12345;
  for (int& k : keys) {
    x = x * 1664525u + 1013904223u;
    k = static_cast<int>(x >> 1);
  }
  return keys;
}

void BM_HashtableInsertFind(benchmark::State& state) {
  const std::vector<int> keys = make_keys();
  for (auto _ : state) {
    pvarn::hashtable<int, int> table;
    for (int k : keys) table.insert(k, k);
    long found = 0;
    for (int k : keys) found += table.find(k)->second;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_HashtableInsertFind)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapInsertFind(benchmark::State& state) {
  const std::vector<int> keys = make_keys();
  for (auto _ : state) {
    std::unordered_map<int, int> table;
    for (int k : keys) table.emplace(k, k);
    long found = 0;
    for (int k : keys) found += table.find(k)->second;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_UnorderedMapInsertFind)->Unit(benchmark::kMillisecond);

}  // namespace
