// Demonstration on the bundled sample data: reads the ';'-separated sales file,
// totals the amount by region with the library's hash table and prints the
// result with its own formatter. Grows into the full cube demonstration as the
// engine lands.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "support/pvarn/format.h"
#include "support/pvarn/hashtable.h"
#include "support/pvarn/timer.h"

namespace {

struct Total {
  int records = 0;
  double amount = 0;
};

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = line.find(';', start);
    fields.push_back(line.substr(start, end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : ZERVA_DATA_DIR "/sales.csv";
  std::ifstream in(path);
  if (!in) {
    std::cerr << "Cannot open " << path << "\n";
    return 1;
  }
  PRealTimer timer;
  timer.start();
  pvarn::hashtable<std::string, Total> by_region;
  std::string line;
  std::getline(in, line);  // header
  int line_no = 1;
  while (std::getline(in, line)) {
    ++line_no;
    const auto fields = split(line);
    if (fields.size() != 6) {
      std::cerr << pvarn::strprintf("Line %d: expected 6 fields, found %d\n", line_no,
                                    static_cast<int>(fields.size()));
      return 1;
    }
    char* end = nullptr;
    const double amount = std::strtod(fields[5].c_str(), &end);
    auto& total = by_region.insert(fields[0], Total{}).first->second;
    ++total.records;
    total.amount += amount;
  }
  timer.stop();

  std::cout << "Zerva Cube demonstration: " << path << "\n";
  std::cout << pvarn::strprintf("%-8s %8s %12s\n", "Region", "Records", "Amount");
  double grand = 0;
  int records = 0;
  for (const auto& [region, total] : by_region) {
    std::cout << pvarn::strprintf("%-8s %8d %12.2f\n", region.c_str(), total.records, total.amount);
    grand += total.amount;
    records += total.records;
  }
  std::cout << pvarn::strprintf("%-8s %8d %12.2f\n", "Total", records, grand);
  std::cout << pvarn::strprintf("read in %.3f ms\n", timer.seconds() * 1000);
  return 0;
}
