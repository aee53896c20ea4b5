// A flights-like source as a user imports it: 3M ';'-separated records,
// sorted by date over the 182 days of January to June 2024, of an origin and
// a destination (about 230 three-letter codes each, a few of them far more
// frequent than the rest), a small signed delay and a positive distance, with
// a header line; and a cube of the components over it: the dimensions Date,
// Month (split from Date), Origin and Dest, the base facts Delay and
// Distance, and the facts a user shows (sums, count, average, minimum and
// maximum over records, and the basic minimum and maximum of Delay).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "components/cube/cube_fact.h"
#include "components/cube/zerva_cube.h"

namespace bench {

constexpr int kFlightRecords = 3'000'000;
constexpr int kFlightDays = 182;
constexpr int kAirports = 230;

// The three-letter code of airport i (distinct for i < 26 * 26).
inline void airport_code(unsigned i, char* out) {
  out[0] = static_cast<char>('A' + (i % 26 * 7 + 3) % 26);
  out[1] = static_cast<char>('A' + (i / 26 * 3 + i % 26) % 26);
  out[2] = static_cast<char>('A' + i * 5 % 26);
}

// Writes the file to a new file of its own in the temporary folder and
// returns its path; the caller removes it.
inline std::string write_flights_file() {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/flights_XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) throw std::runtime_error("cannot create a temporary file for the benchmark");
  std::FILE* out = ::fdopen(fd, "w");
  if (!out) {
    ::close(fd);
    throw std::runtime_error("cannot write the benchmark's temporary file");
  }
  std::fputs("Date;Delay;Distance;Origin;Dest\n", out);
  std::uint32_t x = 161803;
  auto next = [&x] {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
  };
  // Skewed codes: the square of a uniform fraction favours the low ones.
  auto airport = [&] {
    const double u = static_cast<double>(next() % 65536) / 65536.0;
    return static_cast<unsigned>(u * u * kAirports);
  };
  // The first day of each month of the period, counted from 1 January.
  static constexpr int kMonthStarts[] = {0, 31, 60, 91, 121, 152, kFlightDays};
  int month = 0;
  for (int r = 0; r < kFlightRecords; ++r) {
    const int day = static_cast<int>(static_cast<long long>(r) * kFlightDays / kFlightRecords);
    while (day >= kMonthStarts[month + 1]) ++month;
    const unsigned origin = airport(), dest = airport();
    // Mostly within a quarter of an hour of the time, now and then late.
    int delay = static_cast<int>(next() % 61) - 15;
    if (next() % 16 == 0) delay += static_cast<int>(next() % 240);
    const unsigned distance = 150 + (origin * 37 + dest * 53) % 2800;
    char o[4] = {}, d[4] = {};
    airport_code(origin, o);
    airport_code(dest, d);
    std::fprintf(out, "2024-%02d-%02d;%d;%u;%s;%s\n", month + 1, day - kMonthStarts[month] + 1,
                 delay, distance, o, d);
  }
  if (std::fclose(out) != 0) throw std::runtime_error("cannot write the benchmark's temporary file");
  return path;
}

// The cube's fields and facts; the facts the views show are named in
// kViewFacts, the basic extremes of Delay are "Lowest Delay" and "Highest
// Delay", their sums counterparts "Sum Delay" and "Sum Distance".
inline void add_flight_fields(TZervaCube* cube) {
  TCubeDims* dims = cube->get_dims();
  dims->Add("Date", oft_Date);
  dims->Add("Origin", oft_String);
  dims->Add("Dest", oft_String);
  dims->Add("Month", oft_None, "Date", mt_m_split);
  cube->get_basefacts()->Add("Delay", dsa_SUM);
  cube->get_basefacts()->Add("Distance", dsa_SUM);
  TCubeFacts* facts = cube->get_facts();
  facts->AddFormula("Sum Delay", "SUM($self, Delay)");
  facts->AddFormula("Count", "COUNT($cubeleaf)");
  facts->AddFormula("Avg Delay", "AVG({Sum Delay}, $cubeleaf)");
  facts->AddFormula("Min Delay", "MIN({Sum Delay}, $cubeleaf)");
  facts->AddFormula("Max Delay", "MAX({Sum Delay}, $cubeleaf)");
  facts->AddFormula("Sum Distance", "SUM($self, Distance)");
  facts->AddFormula("Lowest Delay", "MIN($self, Delay)");
  facts->AddFormula("Highest Delay", "MAX($self, Delay)");
}

// The five facts a view shows.
inline const char* const kViewFacts[] = {"Sum Delay", "Count", "Avg Delay", "Min Delay", "Max Delay"};

// Imports the file (with its header) into cube with the fields above.
inline void import_flights(TZervaCube* cube, const std::string& path) {
  add_flight_fields(cube);
  cube->ImportData(path, 1);
  if (!cube->get_active()) throw std::runtime_error("the flights cube did not activate");
}

}  // namespace bench
