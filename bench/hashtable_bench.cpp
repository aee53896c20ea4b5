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

void put(pvarn::hashtable<int, int>& table, int key) {
  table.insert(key, key);
}
void put(std::unordered_map<int, int>& table, int key) {
  table.emplace(key, key);
}

template <class Table>
void BM_InsertFind(benchmark::State& state) {
  const std::vector<int> keys = make_keys();
  for (auto _ : state) {
    Table table;
    for (int k : keys) put(table, k);
    long found = 0;
    for (int k : keys) found += table.find(k)->second;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK_TEMPLATE(BM_InsertFind, pvarn::hashtable<int, int>)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_InsertFind, std::unordered_map<int, int>)->Unit(benchmark::kMillisecond);

}  // namespace
