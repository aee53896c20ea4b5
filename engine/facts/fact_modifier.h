// Fact modifiers: the statistics that derive a fact from another fact's
// values at the groups below a point, and the codes that name the modified
// fact kinds (0 reference, 1 rank, 2 count, 3 to 12 statistics). The table
// is static and never changes.
#pragma once

#include <cstdint>

#include "engine/facts/fact_values.h"

namespace KVOLAP {

// A statistic over n values read from a cursor standing at the first one;
// `sum` is their sum when the entry needs it, else 0.
using fact_statistic_t = double (*)(fact_values_t& cursor, int n, double sum);

struct fact_modifier_t {
  fact_statistic_t routine;
  std::uint8_t code;
  std::uint8_t needs_sum;
  const char* name;
};

enum fact_modifier_code : std::uint8_t {
  kModNone = 0,
  kModRank = 1,
  kModCount = 2,
  kModSum = 3,
  kModMin = 4,
  kModMax = 5,
  kModAvg = 6,
  kModAveDev = 7,
  kModVar = 8,
  kModStdDev = 9,
  kModVarP = 10,
  kModStdDevP = 11,
  kModRms = 12,
};

// The entry of the code; another code throws olap_error<std::invalid_argument>
// 0x10002 "Illegal fact modifier '%d'".
const fact_modifier_t& find_fact_modifier(std::uint8_t code);

}  // namespace KVOLAP
