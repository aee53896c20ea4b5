// Code the slice filter calls for each value: a predicate answering for each
// of 100,000 values of a dimension, and a fetch telling each of 10,000
// visible values to a callback. Nothing is freed or closed meanwhile, so the
// time is the values' reading and the calls themselves. The edits are made
// inside an update bracket and dropped, so no slice is rebuilt. The cube (A
// of 100,000 values, B of 10,000) and its slice are built once, outside the
// timing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "bench/temporary_file.h"
#include "components/cube/zerva_cube.h"
#include "components/views/dims_filter.h"
#include "components/views/zerva_slice.h"

namespace {

std::string write_records() {
  std::string path = bench::new_temporary_file("slice_filter");
  std::ofstream out(path, std::ios::binary);
  for (int r = 0; r < 100000; ++r) out << r << ';' << r % 10000 << ";1\n";
  return path;
}

struct FilterFixture {
  FilterFixture() {
    const std::string path = write_records();
    cube->get_dims()->Add("A", oft_Integer);
    cube->get_dims()->Add("B", oft_Integer);
    cube->get_basefacts()->Add("V", dsa_SUM);
    cube->set_pregrouping(false);
    cube->ImportData(path, 0);
    std::remove(path.c_str());
    slice->get_dims()->Add("A", da_vertical, -1);
    slice->get_dims()->Add("B", da_horizontal, -1);
    slice->set_active(true);
  }
  TDimsFilter* filter() { return slice->GetDimensionsFilter(); }
  TCubeDim* dim(const char* name) { return cube->get_dims()->Find(name); }

  std::unique_ptr<TZervaCube> cube = std::make_unique<TZervaCube>(nullptr);
  std::unique_ptr<TZervaSlice> slice = std::make_unique<TZervaSlice>(nullptr, cube.get());
};

FilterFixture& fixture() {
  static FilterFixture f;
  return f;
}

void BM_FilterPredicateOver100kValues(benchmark::State& state) {
  FilterFixture& f = fixture();
  TCubeDim* a = f.dim("A");
  long answered = 0;
  const TFilterPredicate even([&answered](TCubeDim*, const Variant& value) {
    ++answered;
    return value.AsInteger() % 2 == 0;
  });
  f.filter()->BeginUpdate();
  for (auto _ : state) f.filter()->Filter(a, even);
  f.filter()->Cancel();
  f.filter()->EndUpdate();
  state.counters["values"] = static_cast<double>(answered) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FilterPredicateOver100kValues)->Unit(benchmark::kMillisecond);

void BM_FetchVisibleOf10kValues(benchmark::State& state) {
  FilterFixture& f = fixture();
  TCubeDim* b = f.dim("B");
  long told = 0;
  const TFetchFilterValue count([&told](TCubeDim*, const Variant& value, TFilterState, bool&) {
    told += value.AsInteger() >= 0;
  });
  for (auto _ : state) f.filter()->FetchValues(b, count, TFilterStates{fs_Visible});
  state.counters["values"] = static_cast<double>(told) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FetchVisibleOf10kValues)->Unit(benchmark::kMillisecond);

}  // namespace
