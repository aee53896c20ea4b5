// The engine's CSV import of a sales-like file: 3M records of three text
// dimensions (about 230, 230 and 6 values) and an amount with cents, about
// 100 MB of ';'-separated text. The file is written once to a temporary
// file (removed at the end); each iteration reads it into a new Dataset.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/csv/csv.h"
#include "engine/data/dataset.h"
#include "support/ovt/type.h"

namespace {

using namespace KVOLAP;

constexpr unsigned kRecords = 3'000'000;

ovt::SType sales_type() {
  ovt::SLayout layout;
  layout.items.emplace_back(ovt::id_char, 24, 0u, "Customer");
  layout.items.emplace_back(ovt::id_char, 24, 0u, "Product");
  layout.items.emplace_back(ovt::id_char, 16, 0u, "Region");
  layout.items.emplace_back(ovt::id_double, 0, 0u, "Amount");
  return ovt::SType(std::string(), layout);
}

const std::string kFacts[] = {"Amount", ""};

// Writes the file; answers its path, empty on failure.
std::string write_sales_file() {
  char path[] = "/tmp/zerva-csv-bench-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  std::FILE* out = fdopen(fd, "w");
  if (!out) {
    close(fd);
    unlink(path);
    return {};
  }
  static const char* const regions[] = {"North", "South", "East", "West", "Centre", "Islands"};
  std::uint32_t x = 31415;
  for (unsigned r = 0; r < kRecords; ++r) {
    x = x * 1664525u + 1013904223u;
    const unsigned customer = (x >> 8) % 230, product = (x >> 16) % 230;
    x = x * 1664525u + 1013904223u;
    const unsigned cents = (x >> 8) % 1'000'000;
    std::fprintf(out, "Cust %03u;Prod %03u;%s;%u.%02u\n", customer, product,
                 regions[(x >> 4) % 6], cents / 100, cents % 100);
  }
  if (std::fclose(out) != 0) {
    unlink(path);
    return {};
  }
  return path;
}

void BM_CsvImport(benchmark::State& state) {
  const std::string path = write_sales_file();
  if (path.empty()) {
    state.SkipWithError("cannot write the temporary file");
    return;
  }
  const ovt::SType type = sales_type();
  for (auto _ : state) {
    PTDirectSmartPtr<Dataset> data(new Dataset(type, kFacts, nullptr, nullptr));
    std::ifstream in(path, std::ios::binary);
    import_csv(*data, in, ';');
    benchmark::DoNotOptimize(data.get());
  }
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  state.counters["MB"] = static_cast<double>(in.tellg()) / 1e6;
  unlink(path.c_str());
}

BENCHMARK(BM_CsvImport)->Unit(benchmark::kMillisecond);

}  // namespace
