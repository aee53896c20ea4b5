// The first DataCube build of a process: the same data set as
// datacube_bench, but each iteration forks a child that fills the data set
// and times one build with the allocator's default settings, so that the
// cube's columns come from fresh pages of the system as they do in a program
// that builds one cube. The child reports the seconds through a pipe.
//
// Each child starts after a pause: on a virtual machine that hands freed
// memory back to its host, pages another process freed a moment ago are still
// backed and much cheaper to touch than pages idle for a few seconds.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "bench/datacube_records.h"
#include "engine/grouping/data_cube.h"

namespace {

using namespace KVOLAP;
using namespace KVOLAP::bench;

// Runs in the child: the seconds of one build, negative on failure.
double time_first_build(unsigned records) {
  try {
    PTDirectSmartPtr<Dataset> ds = filled_dataset(records);
    const auto start = std::chrono::steady_clock::now();
    PTDirectSmartPtr<DataCube> cube(new DataCube(*ds, kFacts, nullptr, false));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(cube->codes(0));
    return elapsed.count();
  } catch (...) {
    return -1;
  }
}

// The seconds measured by a fresh child, negative on failure.
double first_build_in_child(unsigned records) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  sleep(3);  // let the previous child's pages go back to the host
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const double seconds = time_first_build(records);
    const bool sent = write(fds[1], &seconds, sizeof seconds) == sizeof seconds;
    _exit(sent ? 0 : 1);
  }
  close(fds[1]);
  double seconds = -1;
  if (pid < 0 || read(fds[0], &seconds, sizeof seconds) != sizeof seconds) seconds = -1;
  close(fds[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  return seconds;
}

void BM_DataCubeFirstBuild(benchmark::State& state) {
  const auto records = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    const double seconds = first_build_in_child(records);
    if (seconds < 0) {
      state.SkipWithError("the child process failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["records_per_second"] = benchmark::Counter(
      static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_DataCubeFirstBuild)
    ->Arg(1'000'000)
    ->Arg(3'000'000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
