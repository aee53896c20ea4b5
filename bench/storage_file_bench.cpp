// Saving and loading a stored cube of 3M records: three dimensions of 5000,
// 500 and 36 values (codes drawn at random) and two facts, a quantity of 1 to
// 100 and an amount with cents. Save writes the whole storage into memory
// (headers, values, braids and planes staged in temporary files); load reads
// it back into a MicroStorage and builds the MicroCube. Both report the
// storage's size in bytes per record. The cube and its storage are built once,
// outside the timing. Targets on one core: load < 400 ms, save < 1.5 s.
//
// The micro-cube cases save and load the container as a user does: a cube
// of 3M records (dimensions of 230, 231 and 6 values, six facts of whole
// numbers: a quantity, an amount, a price, a delay, a distance, minutes) with
// a slice, an external view and a grid over a second slice, saved to a file
// with its metadata; the load reads that file into an active cube in a new
// process of this program, as a program that opens a saved cube does. Both
// report processor time (all threads), the wall clock as a counter. The save
// deflates its columns on the processors the process may use: run it with
// taskset on one core for the one-core figure. Target on one core: save < 1 s.
//
// ViewAfterLoad loads that file in a new process and times a new view over
// the loaded cube (Region down, Channel across, both formula facts): the
// first, then the best of three more (warm), and reports the resident
// memory the process gained from its start to after it freed everything.
// Targets: the first view within 1.5 times the warm one; the resident gain
// within 30 MB.
//
// Both fresh-process cases run one untimed child first. On a virtual
// machine that hands its free memory back to the host, the first process to
// take memory after a pause pays the host's faults on every page, which say
// nothing of the code measured (the same load: 0.18 s right after another,
// 0.45-0.5 s after eight idle seconds); the children after the first take
// pages that the one before freed. The cost of fresh pages themselves stays
// in every child, since each starts with no memory of its own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "bench/child_process.h"
#include "bench/random_cube.h"
#include "components/cube/zerva_cube.h"
#include "components/grid/pivot_grid/zerva_grid.h"
#include "components/views/slice_dims.h"
#include "components/views/view_cell.h"
#include "components/views/view_facts.h"
#include "components/views/zerva_slice.h"
#include "components/views/zerva_view.h"
#include "storage/file/micro_cube.h"
#include "storage/file/micro_storage.h"
#include "storage/file/micro_writer.h"
#include "storage/meta/zerva_micro_cube.h"
#include "support/pvarn/raw_basic_stream.h"

namespace {

using namespace KVOLAP;

constexpr unsigned kRecords = 3'000'000;

HyperCube* stored_cube() {
  static PTDirectSmartPtr<HyperCube> cube = [] {
    PTDirectSmartPtr<HyperCube> c = bench::random_cube(kRecords, {5000, 500, 36}, 2);
    c->fact_names = {"Quantity", "Amount"};
    std::mt19937 rng(7);
    for (unsigned r = 0; r < kRecords; ++r) {
      const double quantity = 1 + rng() % 100;
      c->facts(0)[r] = quantity;
      c->facts(1)[r] = std::round(quantity * (50 + rng() % 100000)) / 100;
    }
    return c;
  }();
  return cube.get();
}

std::string save(HyperCube& cube) {
  std::ostringstream bytes;
  pvarn::raw_basic_ostream<char> out(&bytes, false);
  MicroWriter(cube, 0x10000000).save(out, nullptr);
  return bytes.str();
}

// Reads the stored bytes in place, as from a file in the page cache.
class memory_source final : public pvarn::raw_istream {
 public:
  explicit memory_source(const std::string& bytes) : bytes_(bytes) {}

 protected:
  std::size_t read_data(void* buffer, std::size_t n) override {
    const std::size_t k = std::min(n, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, k);
    at_ += k;
    return k;
  }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
};

const std::string& stored_bytes() {
  static const std::string bytes = save(*stored_cube());
  return bytes;
}

void report(benchmark::State& state) {
  state.counters["bytes_per_record"] = static_cast<double>(stored_bytes().size()) / kRecords;
}

void BM_SaveStoredCube(benchmark::State& state) {
  HyperCube& cube = *stored_cube();
  for (auto _ : state) benchmark::DoNotOptimize(save(cube).size());
  report(state);
}

void BM_LoadStoredCube(benchmark::State& state) {
  const std::string& bytes = stored_bytes();
  for (auto _ : state) {
    memory_source in(bytes);
    PTDirectSmartPtr<MicroStorage> storage(new MicroStorage(in, nullptr));
    PTDirectSmartPtr<HyperCube> cube(new MicroCube(*storage));
    benchmark::DoNotOptimize(cube->codes(0)[kRecords - 1]);
  }
  report(state);
}

BENCHMARK(BM_SaveStoredCube)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_LoadStoredCube)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

std::string temp_path(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + std::to_string(::getpid());
}

// The records of the micro-cube cases, written to a temporary text file:
// whole numbers of a few bits each, as counts, prices from a list, delays
// and distances are.
std::string write_sales_file() {
  const std::string path = temp_path("sales_records_");
  std::ofstream out(path, std::ios::binary);
  std::mt19937 rng(11);
  auto next = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
  char line[160];
  for (unsigned r = 0; r < kRecords; ++r) {
    const unsigned quantity = 1 + next(100);
    const unsigned price = 5 * (1 + next(60));
    const int n = std::snprintf(line, sizeof line, "%u;%u;%u;%u;%u;%u;%d;%u;%u\n", next(230),
                                next(231), next(6), quantity, quantity * price, price,
                                static_cast<int>(next(120)) - 20, 100 * (1 + next(40)), next(60));
    out.write(line, n);
  }
  return path;
}

struct MicroCubeCase {
  TComponent form{nullptr};
  TZervaCube* cube = nullptr;
  std::string path = temp_path("micro_cube_");

  MicroCubeCase() {
    cube = new TZervaCube(&form);
    cube->SetName("Sales");
    cube->get_dims()->Add("Region", oft_Integer);
    cube->get_dims()->Add("Product", oft_Integer);
    cube->get_dims()->Add("Channel", oft_Integer);
    for (const char* fact : {"Quantity", "Amount", "Price", "Delay", "Distance", "Minutes"})
      cube->get_basefacts()->Add(fact, dsa_SUM);
    cube->get_facts()->AddFormula("Sales", "SUM($self, Amount)");
    cube->get_facts()->AddFormula("Items", "SUM($self, Quantity)");
    cube->set_pregrouping(false);
    const std::string records = write_sales_file();
    cube->ImportData(records, 0);
    std::remove(records.c_str());
    auto* slice = new TZervaSlice(&form, cube);
    slice->SetName("ByRegion");
    slice->get_dims()->Add("Region", da_vertical, -1);
    slice->get_dims()->Add("Channel", da_horizontal, -1);
    auto* view = new TExternalView(&form);
    view->SetName("Amounts");
    view->set_slice(slice);
    view->get_facts()->Add("Sales", "")->set_visible(true);
    view->set_active(true);
    auto* grid_slice = new TZervaSlice(&form, cube);
    grid_slice->SetName("ByProduct");
    grid_slice->get_dims()->Add("Product", da_vertical, -1);
    grid_slice->get_dims()->Add("Channel", da_horizontal, -1);
    auto* grid = new TZervaGrid(&form);
    grid->SetName("Grid");
    grid->get_view()->SetName("GridView");
    grid->get_view()->set_slice(grid_slice);
    grid->get_view()->get_facts()->Add("Items", "")->set_visible(true);
    grid->get_view()->set_active(true);
  }
  ~MicroCubeCase() { std::remove(path.c_str()); }

  void save() {
    TZervaMicroCube container(nullptr, cube);
    container.SaveCube(path);
  }
};

// Built once and left to the process's end (tearing down a 3M-record cube
// at exit costs time for nothing); main removes its saved file.
MicroCubeCase* micro_cube_instance = nullptr;

MicroCubeCase& micro_cube_case() {
  if (!micro_cube_instance) micro_cube_instance = new MicroCubeCase;
  return *micro_cube_instance;
}

// The process's processor time, all threads (user and system): the work a
// case costs, which the machine's other load disturbs less than the clock.
double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Manual time: the processor time of the save (its threads included); the
// wall clock is a counter.
void BM_SaveMicroCube(benchmark::State& state) {
  MicroCubeCase& c = micro_cube_case();
  double wall = 0;
  for (auto _ : state) {
    const double cpu_start = process_cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    c.save();
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(process_cpu_seconds() - cpu_start);
  }
  std::ifstream file(c.path, std::ios::binary | std::ios::ate);
  state.counters["file_bytes"] = static_cast<double>(file.tellg());
  state.counters["wall_ms"] = benchmark::Counter(wall * 1000, benchmark::Counter::kAvgIterations);
}

constexpr char kLoadChildFlag[] = "--load_micro_cube=";
const char* self_path = nullptr;

// The child's side of the fresh-process load: reads the file into an
// active cube and prints the processor seconds and the wall seconds it took.
int load_in_child(const char* path) {
  const double cpu_start = process_cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  TZervaMicroCube container(nullptr);
  container.LoadCube(AnsiString(path));
  if (!container.cube() || !container.cube()->get_active()) return 3;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%.9f %.9f\n", process_cpu_seconds() - cpu_start, took.count());
  return 0;
}

// Processor seconds of a load in a new process of this program, negative on
// failure, and its wall seconds.
double load_in_fresh_process(const std::string& path, double& wall) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    const std::string flag = kLoadChildFlag + path;
    ::execl("/proc/self/exe", self_path, flag.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  char text[64] = {};
  const ssize_t n = pid < 0 ? -1 : ::read(fds[0], text, sizeof text - 1);
  ::close(fds[0]);
  int status = 0;
  if (pid > 0) ::waitpid(pid, &status, 0);
  if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  wall = std::strtod(end, nullptr);
  return seconds;
}

void BM_LoadMicroCubeFreshProcess(benchmark::State& state) {
  MicroCubeCase& c = micro_cube_case();
  c.save();
  double walls = 0;
  if (load_in_fresh_process(c.path, walls) < 0) state.SkipWithError("the child process failed");
  walls = 0;
  for (auto _ : state) {
    double wall = 0;
    const double seconds = load_in_fresh_process(c.path, wall);
    if (seconds < 0) {
      state.SkipWithError("the child process failed");
      break;
    }
    walls += wall;
    state.SetIterationTime(seconds);
  }
  state.counters["wall_ms"] = benchmark::Counter(walls * 1000, benchmark::Counter::kAvgIterations);
}

constexpr char kViewChildFlag[] = "--view_micro_cube=";

// A new slice and view over the cube, every cell read; processor seconds
// and, through faults, the page faults it took.
double time_view(TZervaCube* cube, long& faults) {
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const double start = process_cpu_seconds();
  {
    TZervaSlice slice(nullptr, cube);
    slice.get_dims()->Add("Region", da_vertical, -1);
    slice.get_dims()->Add("Channel", da_horizontal, -1);
    TZervaView view(nullptr);
    view.set_slice(&slice);
    for (const char* fact : {"Sales", "Items"}) view.get_facts()->Add(fact, "")->set_visible(true);
    view.set_active(true);
    double total = 0;
    for (int r = 0; r < view.get_vertical_axis()->get_length(); ++r)
      for (int c = 0; c < view.get_horizontal_axis()->get_length(); ++c) {
        const TViewCell cell(&view, c, r);
        for (int f = 0; f < view.get_facts()->visible_count(); ++f)
          total += cell.get_value(view.get_facts()->get_visible_item(f)).value;
      }
    benchmark::DoNotOptimize(total);
    view.set_active(false);
  }
  const double seconds = process_cpu_seconds() - start;
  getrusage(RUSAGE_SELF, &after);
  faults = after.ru_minflt - before.ru_minflt;
  return seconds;
}

// The child's side of ViewAfterLoad: prints the first view's, the best warm
// view's and the load's processor seconds, the resident bytes gained and the
// first view's page faults.
int view_in_child(const char* path) {
  const long start = resident_bytes();
  double first = 0, warm = 1e9, load = 0;
  long faults = 0, warm_faults = 0;
  {
    TZervaMicroCube container(nullptr);
    const double load_start = process_cpu_seconds();
    container.LoadCube(AnsiString(path));
    load = process_cpu_seconds() - load_start;
    if (!container.cube() || !container.cube()->get_active()) return 3;
    first = time_view(container.cube(), faults);
    for (int i = 0; i < 3; ++i) warm = std::min(warm, time_view(container.cube(), warm_faults));
  }
  std::printf("%.9f %.9f %.9f %ld %ld\n", first, warm, load, resident_bytes() - start, faults);
  return 0;
}

// What a ViewAfterLoad child printed; false when it could not run or failed.
struct view_figures {
  double first = 0, warm = 0, load = 0, gained = 0, faults = 0;
};

bool view_in_fresh_process(const std::string& path, view_figures& out) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    const std::string flag = kViewChildFlag + path;
    ::execl("/proc/self/exe", self_path, flag.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  char text[160] = {};
  const ssize_t n = pid < 0 ? -1 : ::read(fds[0], text, sizeof text - 1);
  ::close(fds[0]);
  int status = 0;
  if (pid > 0) ::waitpid(pid, &status, 0);
  if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  char* end = nullptr;
  out.first = std::strtod(text, &end);
  out.warm = std::strtod(end, &end);
  out.load = std::strtod(end, &end);
  out.gained = std::strtod(end, &end);
  out.faults = std::strtod(end, nullptr);
  return true;
}

void BM_ViewAfterLoadFreshProcess(benchmark::State& state) {
  MicroCubeCase& c = micro_cube_case();
  c.save();
  view_figures figures;
  if (!view_in_fresh_process(c.path, figures)) state.SkipWithError("the child process failed");
  for (auto _ : state) {
    if (!view_in_fresh_process(c.path, figures)) {
      state.SkipWithError("the child process failed");
      break;
    }
    state.SetIterationTime(figures.first);
  }
  state.counters["warm_ms"] = figures.warm * 1e3;
  state.counters["load_ms"] = figures.load * 1e3;
  state.counters["resident_gain_bytes"] = figures.gained;
  state.counters["page_faults"] = figures.faults;
}

BENCHMARK(BM_SaveMicroCube)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_LoadMicroCubeFreshProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_ViewAfterLoadFreshProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace

// The fresh-process load's child runs only the load; otherwise the benchmarks run.
int main(int argc, char** argv) {
  self_path = argv[0];
  if (argc == 2 && std::strncmp(argv[1], kLoadChildFlag, sizeof kLoadChildFlag - 1) == 0)
    return load_in_child(argv[1] + sizeof kLoadChildFlag - 1);
  if (argc == 2 && std::strncmp(argv[1], kViewChildFlag, sizeof kViewChildFlag - 1) == 0)
    return view_in_child(argv[1] + sizeof kViewChildFlag - 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (micro_cube_instance) std::remove(micro_cube_instance->path.c_str());
  return 0;
}
