// Saving and loading a stored cube of 3M records: three dimensions of 5000,
// 500 and 36 values (codes drawn at random) and two facts, a quantity of 1 to
// 100 and an amount with cents. Save writes the whole storage into memory
// (headers, values, braids and planes staged in temporary files); load reads
// it back into a MicroStorage and builds the MicroCube. Both report the
// storage's size in bytes per record. The cube and its storage are built once,
// outside the timing. Targets on one core: load < 400 ms, save < 1.5 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "bench/random_cube.h"
#include "storage/file/micro_cube.h"
#include "storage/file/micro_storage.h"
#include "storage/file/micro_writer.h"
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

}  // namespace
