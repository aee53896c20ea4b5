// Pivots as a user meets them, from a file: the flights source of
// flights_file.h (3M records, about 100 MB) imported into a cube of the
// components, then
//
//   view 1: Origin on the rows, Month across, with totals;
//   view 2: Origin and Dest on the rows (with subtotals), Month across;
//
// each showing five facts (sum of Delay, count of records, and the average,
// minimum and maximum of the sum of Delay over records).
//
// Cases:
//   ImportCsv        the engine's CSV import of the file into a record set of
//                    the layout the cube's import gives it;
//   ImportData       the cube's import (records, then the cube);
//   FirstImport/csv  ImportCsv once in a fresh process started from this
//                    program (processor time), as a program meets it;
//   FirstView/view1  view 1 in a fresh process started from this program
//                    that imports the file first (processor time; the
//                    view's page faults and its user and system time);
//   FirstView/view1_as8g  the same in a process whose address space is
//                    limited to 8 GB (ulimit -v, as batch schedulers and
//                    containers set it); target: within 1.5 times view1;
//   FreedAll/view1   the resident memory of a fresh process after it
//                    imported the file, showed view 1 and freed the cube,
//                    against its start (bytes; target: within 30 MB);
//   View/*           a new slice and view, every cell of the five facts read
//                    through TViewCell (processor time); `best` and `worst`
//                    give the extremes of the repetitions;
//   EngineView/*     the same with an engine slice and view over the same
//                    records whose facts are the engine's cached statistics;
//   ReadAgain/*      every cell read again, the view shown;
//   View/view2_extremes, View/view2_sums  view 2 with two basic facts added:
//                    the minimum and maximum of Delay, respectively the sums
//                    of Delay and Distance;
//   ExportCsv/view1  a grid showing view 1 exported to a CSV file.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/flights_file.h"
#include "components/grid/pivot_grid/grid_view.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/slice_dims.h"
#include "components/views/view_cell.h"
#include "components/views/view_facts.h"
#include "components/views/zerva_slice.h"
#include "components/views/zerva_view.h"
#include "engine/csv/csv.h"
#include "engine/data/dataset.h"
#include "engine/facts/fact_modifier.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/facts_registry.h"
#include "engine/views/slice.h"
#include "engine/views/view.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/window_system.h"

namespace {

// The process's processor time, which other load disturbs less than the
// wall clock.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The file, written on first use; removed at exit, from a copy of its path
// that outlives the path's own destruction.
const std::string& flights_path() {
  static const std::string path = bench::write_flights_file();
  static char* const removed_at_exit = [] {
    char* copy = strdup(path.c_str());
    std::atexit([] { std::remove(removed_at_exit); });
    return copy;
  }();
  return path;
}

// What a view shows: the dimensions on the rows, and extra facts.
struct ViewShape {
  std::vector<const char*> rows;
  std::vector<const char*> extra_facts;
};
const ViewShape kView1{{"Origin"}, {}};
const ViewShape kView2{{"Origin", "Dest"}, {}};
const ViewShape kView2Extremes{{"Origin", "Dest"}, {"Lowest Delay", "Highest Delay"}};
const ViewShape kView2Sums{{"Origin", "Dest"}, {"Sum Delay 2", "Sum Distance"}};

// A slice of the shape: its rows, Month across, the other code outside.
std::unique_ptr<TZervaSlice> make_slice(TZervaCube* cube, const ViewShape& shape) {
  auto slice = std::make_unique<TZervaSlice>(nullptr, cube);
  for (const char* dim : shape.rows) slice->get_dims()->Add(dim, da_vertical, -1);
  slice->get_dims()->Add("Month", da_horizontal, -1);
  if (shape.rows.size() == 1) slice->get_dims()->Add("Dest", da_outside, -1);
  return slice;
}

void add_view_facts(TZervaView* view, const ViewShape& shape) {
  for (const char* name : bench::kViewFacts) view->get_facts()->Add(name, "")->set_visible(true);
  for (const char* name : shape.extra_facts) view->get_facts()->Add(name, "")->set_visible(true);
}

// Every cell of every visible fact read through TViewCell; the total.
double read_view_cells(TZervaView* view) {
  std::vector<TViewFact*> facts;
  for (int i = 0; i < view->get_facts()->visible_count(); ++i)
    facts.push_back(view->get_facts()->get_visible_item(i));
  const int rows = view->get_vertical_axis()->get_length();
  const int columns = view->get_horizontal_axis()->get_length();
  double total = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const TViewCell cell(view, c, r);
      for (TViewFact* f : facts) total += cell.get_value(f).value;
    }
  return total;
}

// A new slice and view of the shape, activated and every cell read.
double show_view(TZervaCube* cube, const ViewShape& shape) {
  std::unique_ptr<TZervaSlice> slice = make_slice(cube, shape);
  auto view = std::make_unique<TZervaView>(nullptr);
  view->set_slice(slice.get());
  add_view_facts(view.get(), shape);
  view->set_active(true);
  const double total = read_view_cells(view.get());
  view.reset();
  return total;
}

struct Flights {
  Flights() {
    bench::add_flight_fields(cube.get());
    // A twin of Sum Delay, so that the sums case adds two facts as the
    // extremes case does.
    cube->get_facts()->AddFormula("Sum Delay 2", "SUM($self, Delay)");
    cube->ImportData(flights_path(), 1);
  }
  std::unique_ptr<TZervaCube> cube = std::make_unique<TZervaCube>(nullptr);
};

Flights& flights() {
  static Flights f;
  return f;
}

// The engine's CSV import of the file into a record set of the layout the
// cube's import gives it.
void import_flights_csv(const std::string& path) {
  ovt::SLayout layout;
  layout.items.emplace_back(ovt::id_date, 0, 0u, "Date");
  layout.items.emplace_back(ovt::id_double, 0, 0u, "Delay");
  layout.items.emplace_back(ovt::id_double, 0, 0u, "Distance");
  layout.items.emplace_back(ovt::id_char, 255, 0u, "Origin");
  layout.items.emplace_back(ovt::id_char, 255, 0u, "Dest");
  const ovt::SType type(std::string(), layout);
  const std::string facts[] = {"Delay", "Distance", ""};
  PTDirectSmartPtr<KVOLAP::Dataset> data(new KVOLAP::Dataset(type, facts, nullptr, nullptr));
  std::ifstream in(path, std::ios::binary);
  std::string header;
  std::getline(in, header);
  KVOLAP::import_csv(*data, in, ';');
  benchmark::DoNotOptimize(data.get());
}

void BM_ImportCsv(benchmark::State& state) {
  const std::string& path = flights_path();
  for (auto _ : state) import_flights_csv(path);
}

void BM_ImportData(benchmark::State& state) {
  const std::string& path = flights_path();
  for (auto _ : state) {
    auto cube = std::make_unique<TZervaCube>(nullptr);
    bench::import_flights(cube.get(), path);
    benchmark::DoNotOptimize(cube->engine_cube());
  }
}

// Runs the view's iterations, timing each in processor time.
void BM_View(benchmark::State& state, const ViewShape* shape) {
  Flights& f = flights();
  show_view(f.cube.get(), *shape);  // facts activated, first-use work done
  double best = 1e9, worst = 0;
  for (auto _ : state) {
    const double start = cpu_seconds();
    benchmark::DoNotOptimize(show_view(f.cube.get(), *shape));
    const double elapsed = cpu_seconds() - start;
    state.SetIterationTime(elapsed);
    best = std::min(best, elapsed);
    worst = std::max(worst, elapsed);
  }
  state.counters["best_ms"] = best * 1e3;
  state.counters["worst_ms"] = worst * 1e3;
}

// The engine's own view of the shape (without extra facts) over the cube's
// records: sums and count as the cube has them, the statistics over records
// as cached engine facts; the root axis is the horizontal one, as a slice
// component's is unless set otherwise.
void BM_EngineView(benchmark::State& state, const ViewShape* shape) {
  Flights& f = flights();
  TZervaCube* cube = f.cube.get();
  show_view(cube, *shape);
  KVOLAP::FactsRegistry* registry = cube->engine_holder().registry.get();
  const int sum = cube->get_facts()->Find("Sum Delay", true)->no();
  const int count = cube->get_facts()->Find("Count", true)->no();
  const auto source = static_cast<unsigned>(sum);
  const std::uint32_t over_records = std::uint32_t{KVOLAP::kFactCached} | KVOLAP::kCountRecords;
  static int facts[5] = {sum, count,
                         registry->add_modified_fact(source, KVOLAP::kModAvg, over_records)->number(),
                         registry->add_modified_fact(source, KVOLAP::kModMin, over_records)->number(),
                         registry->add_modified_fact(source, KVOLAP::kModMax, over_records)->number()};
  PTDirectSmartPtr<KVOLAP::FactSet> set(new KVOLAP::FactSet(cube->engine_holder().registry));
  for (int n : facts) set->use_fact(static_cast<unsigned>(n), true);
  simple_vector<int> order(shape->rows.size() + 1), all(3);
  for (std::size_t i = 0; i < shape->rows.size(); ++i) order[i] = cube->get_dims()->Find(shape->rows[i])->no();
  order[shape->rows.size()] = cube->get_dims()->Find("Month")->no();
  all[0] = cube->get_dims()->Find("Origin")->no();
  all[1] = cube->get_dims()->Find("Month")->no();
  all[2] = cube->get_dims()->Find("Dest")->no();
  for (auto _ : state) {
    const double start = cpu_seconds();
    PTDirectSmartPtr<KVOLAP::Slice> slice(new KVOLAP::Slice(set, order, 1, all, KVOLAP::Slice::HOR));
    PTDirectSmartPtr<KVOLAP::View> view(new KVOLAP::View(slice, INT_MAX, INT_MAX));
    double total = 0;
    const int rows = view->axis(0).size(), columns = view->axis(1).size();
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const KVOLAP::View::Cell cell(*view, c, r);
        for (int n : facts) total += cell.value(n);
      }
    benchmark::DoNotOptimize(total);
    view = nullptr;
    slice = nullptr;
    state.SetIterationTime(cpu_seconds() - start);
  }
}

// Every cell read again through TViewCell, the view shown and read once.
void BM_ReadAgain(benchmark::State& state, const ViewShape* shape) {
  Flights& f = flights();
  std::unique_ptr<TZervaSlice> slice = make_slice(f.cube.get(), *shape);
  auto view = std::make_unique<TZervaView>(nullptr);
  view->set_slice(slice.get());
  add_view_facts(view.get(), *shape);
  view->set_active(true);
  read_view_cells(view.get());
  for (auto _ : state) benchmark::DoNotOptimize(read_view_cells(view.get()));
  view.reset();
}

void BM_ExportCsv(benchmark::State& state, const ViewShape* shape) {
  Flights& f = flights();
  std::unique_ptr<TZervaSlice> slice = make_slice(f.cube.get(), *shape);
  auto form = std::make_unique<TCustomControl>(nullptr);
  form->SetBounds(0, 0, 760, 560);
  form->HandleNeeded();
  auto* grid = new TZervaGrid(form.get());  // owned by the form
  grid->SetParent(form.get());
  grid->SetBounds(0, 0, 760, 560);
  grid->get_view()->set_slice(slice.get());
  add_view_facts(grid->get_view(), *shape);
  grid->set_active(true);
  char path[] = "/tmp/flights_export_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    state.SkipWithError("cannot create the export file");
    return;
  }
  close(fd);
  for (auto _ : state)
    if (grid->Report(path, "", rtCSV) != 1) state.SkipWithError("the export failed");
  std::remove(path);
  form.reset();
  headless::reset();
}

// The child's side of the first import: times the engine's CSV import;
// prints the seconds and the page faults it took.
int run_import_child(const std::string& path) {
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const double start = cpu_seconds();
  import_flights_csv(path);
  const double seconds = cpu_seconds() - start;
  getrusage(RUSAGE_SELF, &after);
  std::printf("%.9f %ld\n", seconds, after.ru_minflt - before.ru_minflt);
  return 0;
}

// The child's side of the first-time case: imports the file, then times
// view 1; prints the seconds, the page faults and the user and system
// seconds the view took. A non-zero limit caps the address space first.
int run_child(const std::string& path, rlim_t address_space) {
  if (address_space) {
    const rlimit limit{address_space, address_space};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 2;
  }
  auto cube = std::make_unique<TZervaCube>(nullptr);
  bench::import_flights(cube.get(), path);
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const double start = cpu_seconds();
  benchmark::DoNotOptimize(show_view(cube.get(), kView1));
  const double seconds = cpu_seconds() - start;
  getrusage(RUSAGE_SELF, &after);
  const auto seconds_of = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  std::printf("%.9f %ld %.6f %.6f\n", seconds, after.ru_minflt - before.ru_minflt,
              seconds_of(after.ru_utime) - seconds_of(before.ru_utime),
              seconds_of(after.ru_stime) - seconds_of(before.ru_stime));
  return 0;
}

// The child's side of the freed case: prints the resident bytes gained from
// its start to after it imported the file, showed view 1 and freed the cube.
int run_freed_child(const std::string& path) {
  const long start = resident_bytes();
  {
    auto cube = std::make_unique<TZervaCube>(nullptr);
    bench::import_flights(cube.get(), path);
    benchmark::DoNotOptimize(show_view(cube.get(), kView1));
  }
  std::printf("%ld 0\n", resident_bytes() - start);
  return 0;
}

const char* self_path = nullptr;
constexpr char kChildFlag[] = "--flights_child=";
constexpr char kLimitedChildFlag[] = "--flights_child_as8g=";
constexpr char kFreedChildFlag[] = "--flights_freed_child=";
constexpr char kImportChildFlag[] = "--flights_import_child=";

// Runs a child's side in a new process of this program; the seconds,
// negative on failure, and the page faults, user and system seconds of the
// timed part (the last two only where the child reports them).
double time_in_child(const char* flag, long& faults, double* user = nullptr,
                     double* system = nullptr) {
  return time_in_child_process(self_path, std::string(flag) + flights_path(), faults, user, system);
}

// The engine's CSV import as a program meets it: once, in a fresh process.
void BM_FirstImportCsv(benchmark::State& state) {
  long faults = 0;
  for (auto _ : state) {
    const double seconds = time_in_child(kImportChildFlag, faults);
    if (seconds < 0) {
      state.SkipWithError("the child process failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["page_faults"] = static_cast<double>(faults);
}

void BM_FirstView(benchmark::State& state, const char* flag) {
  long faults = 0;
  double user = 0, system = 0;
  for (auto _ : state) {
    const double seconds = time_in_child(flag, faults, &user, &system);
    if (seconds < 0) {
      state.SkipWithError("the child process failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
  // Of the last repetition.
  state.counters["page_faults"] = static_cast<double>(faults);
  state.counters["user_ms"] = user * 1e3;
  state.counters["sys_ms"] = system * 1e3;
}

void BM_FreedAll(benchmark::State& state) {
  long faults = 0;
  double gained = 0;
  for (auto _ : state) {
    gained = time_in_child(kFreedChildFlag, faults);
    if (gained < 0) {
      state.SkipWithError("the child process failed");
      break;
    }
  }
  state.counters["resident_gain_bytes"] = gained;
}

BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportData)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstImportCsv)->Name("BM_FirstImport/csv")->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK_CAPTURE(BM_FirstView, view1, kChildFlag)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK_CAPTURE(BM_FirstView, view1_as8g, kLimitedChildFlag)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK(BM_FreedAll)->Name("BM_FreedAll/view1")->Iterations(1);
BENCHMARK_CAPTURE(BM_View, view1, &kView1)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
BENCHMARK_CAPTURE(BM_View, view2, &kView2)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
BENCHMARK_CAPTURE(BM_EngineView, view1, &kView1)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
BENCHMARK_CAPTURE(BM_EngineView, view2, &kView2)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
BENCHMARK_CAPTURE(BM_ReadAgain, view1, &kView1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_View, view2_sums, &kView2Sums)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK_CAPTURE(BM_View, view2_extremes, &kView2Extremes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_ExportCsv, view1, &kView1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// A first-time case's child runs only its case; otherwise the benchmarks run.
int main(int argc, char** argv) {
  self_path = argv[0];
  if (argc == 2 && std::strncmp(argv[1], kChildFlag, sizeof kChildFlag - 1) == 0)
    return run_child(argv[1] + sizeof kChildFlag - 1, 0);
  if (argc == 2 && std::strncmp(argv[1], kLimitedChildFlag, sizeof kLimitedChildFlag - 1) == 0)
    return run_child(argv[1] + sizeof kLimitedChildFlag - 1, rlim_t{8} << 30);
  if (argc == 2 && std::strncmp(argv[1], kFreedChildFlag, sizeof kFreedChildFlag - 1) == 0)
    return run_freed_child(argv[1] + sizeof kFreedChildFlag - 1);
  if (argc == 2 && std::strncmp(argv[1], kImportChildFlag, sizeof kImportChildFlag - 1) == 0)
    return run_import_child(argv[1] + sizeof kImportChildFlag - 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
