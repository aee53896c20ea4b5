// Building a DataCube from an in-memory Dataset of 1M and 3M records with
// three dimensions (a text of about 250 values, an int32 of 250 and an int16
// of 12) and two double facts. The data set is filled once, outside the
// timing, and read without release so that every iteration builds from it.
//
// The allocator is told to keep freed memory in the process, so that every
// iteration measures the build and not the first touch of fresh pages from
// the system (about 28 bytes a record), whose cost depends on the machine.
// datacube_first_build_bench measures the first build of a process.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "bench/datacube_records.h"
#include "engine/grouping/data_cube.h"

namespace {

using namespace KVOLAP;
using namespace KVOLAP::bench;

const bool kKeepFreedMemory = [] {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  return true;
}();

void BM_DataCubeFromDataset(benchmark::State& state) {
  const auto records = static_cast<unsigned>(state.range(0));
  PTDirectSmartPtr<Dataset> ds = filled_dataset(records);
  PTDirectSmartPtr<DataCube> warm_up(new DataCube(*ds, kFacts, nullptr, false));
  warm_up.reset();
  for (auto _ : state) {
    PTDirectSmartPtr<DataCube> cube(new DataCube(*ds, kFacts, nullptr, false));
    benchmark::DoNotOptimize(cube->codes(0));
  }
  state.counters["records_per_second"] = benchmark::Counter(
      static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_DataCubeFromDataset)
    ->Arg(1'000'000)
    ->Arg(3'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
