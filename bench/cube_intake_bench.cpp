// The cube component's intake of 3M records on one core: ImportData of a
// ';'-separated file (a date, two text dimensions of a few hundred values
// and two numbers per line, written once outside the timing) and activation
// from an in-memory data set of the same records, each building the engine
// cube. Records per second count the source records read.
//
// The allocator keeps its default settings, as in a program that uses the
// library: each iteration pays for the fresh pages its cube and work arrays
// take from the system (page_faults: those of one activation). Times are
// wall-clock times of one core's work; the processor time is reported
// beside them.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "components/cube/zerva_cube.h"
#include "platform/db/data_source.h"
#include "platform/db/mem_data_set.h"
#include "platform/rtl/date_time.h"

namespace {

constexpr int kRecords = 3'000'000;

// Deterministic pseudo-random numbers.
struct Lcg {
  uint64_t state = 12345;
  unsigned next(unsigned n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<unsigned>((state >> 33) % n);
  }
};

std::string customer(unsigned i) {
  return "Customer " + std::to_string(i);
}
std::string article(unsigned i) {
  return "Article-" + std::to_string(1000 + i);
}

// The page faults of the process so far (fresh pages from the system).
long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

void define(TZervaCube* cube) {
  cube->get_dims()->Add("Customer", oft_String);
  cube->get_dims()->Add("Article", oft_String);
  cube->get_dims()->Add("Day", oft_Date);
  cube->get_basefacts()->Add("Quantity", dsa_SUM);
  cube->get_basefacts()->Add("Amount", dsa_SUM);
}

const std::string& text_file() {
  static const std::string path = [] {
    const std::string p = "/tmp/zerva_cube_intake_" + std::to_string(::getpid()) + ".csv";
    std::ofstream out(p, std::ios::binary);
    out << "Customer;Article;Day;Quantity;Amount\n";
    Lcg r;
    char line[128];
    for (int i = 0; i < kRecords; ++i) {
      const unsigned day = r.next(730);
      const int n =
          std::snprintf(line, sizeof line, "Customer %u;Article-%u;%04u-%02u-%02u;%u;%u.%02u\n",
                        r.next(300), 1000 + r.next(400), 2024 + day / 365, day % 365 / 31 % 12 + 1,
                        day % 28 + 1, r.next(50), r.next(10000), r.next(100));
      out.write(line, n);
    }
    return p;
  }();
  return path;
}

void BM_ImportData(benchmark::State& state) {
  const std::string& path = text_file();
  for (auto _ : state) {
    TOwnedPtr<TZervaCube> cube(new TZervaCube(nullptr));
    define(cube.get());
    cube->ImportData(path, 1);
    benchmark::DoNotOptimize(cube->engine_cube());
    state.PauseTiming();
    cube.reset();
    state.ResumeTiming();
  }
  state.counters["records_per_second"] = benchmark::Counter(
      static_cast<double>(kRecords), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ActivateFromMemDataSet(benchmark::State& state) {
  TOwnedPtr<TMemDataSet> data(new TMemDataSet(nullptr));
  data->FieldDefs()->Add("Customer", ftString, 20);
  data->FieldDefs()->Add("Article", ftString, 20);
  data->FieldDefs()->Add("Day", ftDate);
  data->FieldDefs()->Add("Quantity", ftInteger);
  data->FieldDefs()->Add("Amount", ftFloat);
  data->Open();
  Lcg r;
  const TDateTime first = EncodeDate(2024, 1, 1);
  for (int i = 0; i < kRecords; ++i)
    data->AppendRecord({customer(r.next(300)).c_str(), article(r.next(400)).c_str(),
                        Variant(first + r.next(730)), static_cast<int>(r.next(50)),
                        r.next(1000000) / 100.0});
  data->Close();
  TOwnedPtr<TDataSource> source(new TDataSource(nullptr));
  source->SetDataSet(data.get());
  TOwnedPtr<TZervaCube> cube(new TZervaCube(nullptr));
  define(cube.get());
  cube->set_pregrouping(state.range(0) != 0);
  cube->set_datasource(source.get());
  long faults = 0;
  for (auto _ : state) {
    const long before = minor_faults();
    cube->set_active(true);
    benchmark::DoNotOptimize(cube->engine_cube());
    state.PauseTiming();
    faults += minor_faults() - before;
    cube->set_active(false);
    state.ResumeTiming();
  }
  state.counters["records_per_second"] = benchmark::Counter(
      static_cast<double>(kRecords), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["page_faults"] =
      benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_ImportData)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ActivateFromMemDataSet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kRemoveFile = [] {
  std::atexit([] {
    std::remove(("/tmp/zerva_cube_intake_" + std::to_string(::getpid()) + ".csv").c_str());
  });
  return true;
}();

}  // namespace
