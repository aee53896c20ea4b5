// Pivots of a sales-like cube as a user meets them: 3M records, three
// dimensions of 230, 230 and 6 values (texts in a source; a cube holds their
// codes, which is all a view reads) and one amount, with five facts read at
// every cell (sum, count of records, minimum, maximum and average over
// records).
//
//   view 1: the first dimension on the rows, the third on the columns, with
//           totals on both axes;
//   view 2: the first and second dimensions on the rows (with subtotals),
//           the third on the columns.
//
// Warm cases run their iterations in this process: a new slice and view and
// every cell read (view 1, view 2), the axes of view 1 swapped by a new
// arrangement of its slice (swap), and the second dimension moved onto the
// rows of view 1 (move). First-time cases time the same work in a fresh
// process, started from this program, that builds its cube and then one
// view, so the engine's work arrays come from fresh pages of the system as
// in a program that shows one pivot. The allocator keeps its default
// settings in both. All cases report processor time (the first-time ones
// as their manual time): the work is single-threaded, and the machine's
// other load disturbs it less than the wall clock.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "bench/child_process.h"
#include "engine/facts/fact_modifier.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/facts_registry.h"
#include "engine/grouping/hyper_cube.h"
#include "engine/views/slice.h"
#include "engine/views/view.h"

namespace {

using namespace KVOLAP;

constexpr unsigned kRecords = 3'000'000;
constexpr int kCardinalities[] = {230, 230, 6};

// Codes and amounts from a fixed linear congruential sequence.
PTDirectSmartPtr<HyperCube> sales_cube() {
  PTDirectSmartPtr<HyperCube> cube(new HyperCube(kRecords, 3, 1));
  std::uint32_t x = 2718281;
  for (unsigned d = 0; d < 3; ++d) {
    int* codes = cube->codes(d);
    for (unsigned r = 0; r < kRecords; ++r) {
      x = x * 1664525u + 1013904223u;
      codes[r] = static_cast<int>((x >> 8) % static_cast<std::uint32_t>(kCardinalities[d]));
    }
    cube->cardinalities[d] = kCardinalities[d];
  }
  double* amount = cube->facts(0);
  for (unsigned r = 0; r < kRecords; ++r) {
    x = x * 1664525u + 1013904223u;
    amount[r] = static_cast<double>((x >> 8) % 100'000) / 100.0;
  }
  return cube;
}

// The cube, its five facts in one fact set.
struct Workload {
  Workload() : cube(sales_cube()), registry(new FactsRegistry(cube)), set(new FactSet(registry)) {
    const FactDescriptor* sum = registry->add_basic_fact(0, kAggSum);
    const auto source = static_cast<unsigned>(sum->number());
    facts[0] = sum->number();
    facts[1] = registry->add_modified_fact(source, kModCount, kCountRecords)->number();
    facts[2] =
        registry->add_modified_fact(source, kModMin, std::uint32_t{kFactCached} | kCountRecords)
            ->number();
    facts[3] =
        registry->add_modified_fact(source, kModMax, std::uint32_t{kFactCached} | kCountRecords)
            ->number();
    facts[4] =
        registry->add_modified_fact(source, kModAvg, std::uint32_t{kFactCached} | kCountRecords)
            ->number();
    for (int f : facts) set->use_fact(static_cast<unsigned>(f), true);
  }

  PTDirectSmartPtr<HyperCube> cube;
  PTDirectSmartPtr<FactsRegistry> registry;
  PTDirectSmartPtr<FactSet> set;
  int facts[5] = {};
};

Workload& shared_workload() {
  static Workload w;
  return w;
}

// Every slice distinguishes records by all three dimensions, as a cube's pivot does.
const simple_vector<int> kAllDimensions{0, 1, 2};
const simple_vector<int> kView1{0, 2};
const simple_vector<int> kView1Swapped{2, 0};
const simple_vector<int> kView2{0, 1, 2};

// Reads the five facts at every cell; answers the total of the values.
double read_cells(View& view, const int (&facts)[5]) {
  double total = 0;
  const int rows = view.axis(0).size(), columns = view.axis(1).size();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const View::Cell cell(view, c, r);
      for (int f : facts) total += cell.value(f);
    }
  return total;
}

// A new slice and view of the order with one horizontal dimension, every cell read.
double show(Workload& w, const simple_vector<int>& order) {
  PTDirectSmartPtr<Slice> slice(new Slice(w.set, order, 1, kAllDimensions, Slice::HOR));
  PTDirectSmartPtr<View> view(new View(slice, INT_MAX, INT_MAX));
  return read_cells(*view, w.facts);
}

void BM_ShowView(benchmark::State& state, const simple_vector<int>* order) {
  Workload& w = shared_workload();
  for (auto _ : state) benchmark::DoNotOptimize(show(w, *order));
}

// Re-arranges a shown view 1: to `next` and back to view 1, timing only the way out.
void BM_Rearrange(benchmark::State& state, const simple_vector<int>* next) {
  Workload& w = shared_workload();
  PTDirectSmartPtr<Slice> slice(new Slice(w.set, kView1, 1, kAllDimensions, Slice::HOR));
  PTDirectSmartPtr<View> view(new View(slice, INT_MAX, INT_MAX));
  read_cells(*view, w.facts);
  for (auto _ : state) {
    slice->set_permutation(*next, 1, Slice::ANY);
    benchmark::DoNotOptimize(read_cells(*view, w.facts));
    state.PauseTiming();
    slice->set_permutation(kView1, 1, Slice::ANY);
    read_cells(*view, w.facts);
    state.ResumeTiming();
  }
}

// The process's processor time (user and system, page faults included),
// which other load on the machine disturbs less than the wall clock.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The child's side of a first-time case: builds the cube and facts, then
// times one view; prints the seconds and the page faults the view took.
int run_child(const std::string& name) {
  const simple_vector<int>* order = name == "view1" ? &kView1 : name == "view2" ? &kView2 : nullptr;
  if (!order) return 2;
  Workload w;
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const double start = cpu_seconds();
  benchmark::DoNotOptimize(show(w, *order));
  const double elapsed = cpu_seconds() - start;
  getrusage(RUSAGE_SELF, &after);
  std::printf("%.9f %ld\n", elapsed, after.ru_minflt - before.ru_minflt);
  return 0;
}

const char* self_path = nullptr;
constexpr char kChildFlag[] = "--pivot_child=";

// Runs the case in a new process of this program; the seconds, negative on
// failure, and the view's page faults.
double time_in_child(const char* name, long& faults) {
  sleep(1);  // let the previous child's pages go back to the system
  return time_in_child_process(self_path, std::string(kChildFlag) + name, faults);
}

void BM_FirstView(benchmark::State& state, const char* name) {
  long faults = 0;
  for (auto _ : state) {
    const double seconds = time_in_child(name, faults);
    if (seconds < 0) {
      state.SkipWithError("the child process failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["page_faults"] = static_cast<double>(faults);
}

BENCHMARK_CAPTURE(BM_ShowView, view1, &kView1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowView, view2, &kView2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Rearrange, swap, &kView1Swapped)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Rearrange, move, &kView2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstView, view1, "view1")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_FirstView, view2, "view2")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

// A first-time case's child runs only its case; otherwise the benchmarks run.
int main(int argc, char** argv) {
  self_path = argv[0];
  if (argc == 2 && std::strncmp(argv[1], kChildFlag, sizeof kChildFlag - 1) == 0)
    return run_child(argv[1] + sizeof kChildFlag - 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
