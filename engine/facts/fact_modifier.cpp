/*
 * Computes statistics over runs of fact values and finds the routine for a modifier code. The
 * caller gets an entry from find_fact_modifier, sets a cursor on the first of n values, prepares
 * their sum if needs_sum is set, and calls the routine through the entry. Routines that read
 * values move the caller's cursor, so a second pass needs a fresh copy.
 */
#include "engine/facts/fact_modifier.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "support/olap_exception.h"
#include "support/pvarn/format.h"

namespace KVOLAP {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Each routine advances the cursor past every value it reads.
double read(fact_values_t& cursor) {
  const double v = cursor.current(cursor);
  ++cursor.group;
  return v;
}

double first_value(fact_values_t& cursor, int, double) {
  return read(cursor);
}

// NaN comparisons are false: a NaN first value stays, later NaNs are passed over.
double minimum(fact_values_t& cursor, int n, double) {
  // Read before n is looked at, so n must be at least 1; with n = 1 this value is the result.
  double m = cursor.current(cursor);
  for (int i = 1; i < n; ++i) {
    ++cursor.group;
    const double v = cursor.current(cursor);
    if (m >= v) m = v;
  }
  return m;
}

double maximum(fact_values_t& cursor, int n, double) {
  double m = cursor.current(cursor);
  for (int i = 1; i < n; ++i) {
    ++cursor.group;
    const double v = cursor.current(cursor);
    if (v >= m) m = v;
  }
  return m;
}

double sum(fact_values_t&, int, double s) {
  return s;
}

double average(fact_values_t&, int n, double s) {
  return n == 0 ? kInfinity : s / n;
}

// The mean must be known before the first distance is taken, hence the sum made in advance: 2, 4,
// 9 with s = 15 give a = 5, distances 3 + 1 + 4 and the result 8/3.
double average_deviation(fact_values_t& cursor, int n, double s) {
  if (n == 0) return 0.0;
  const double a = s / n;
  double d = 0.0;
  for (int i = 0; i < n; ++i) d += std::fabs(read(cursor) - a);
  return d / n;
}

// n·Q − S² over the n values, 0 when negative or NaN (NaN values give 0).
double spread(fact_values_t& cursor, int n) {
  double s = 0.0;
  double q = 0.0;
  for (int i = 0; i < n; ++i) {
    const double v = read(cursor);
    s += v;
    q += v * v;
  }
  const double t = n * q - s * s;
  return t >= 0.0 ? t : 0.0;
}

double sample_variance(fact_values_t& cursor, int n, double) {
  if (n <= 1) return kInfinity;
  // For 1, 2, 3 the spread is 3·14 − 6² = 6 and the variance 6 / (3·2) = 1. The cast keeps the
  // product out of int, where a 32-bit one overflows from n = 46342.
  return spread(cursor, n) / (static_cast<double>(n) * (n - 1));
}

double sample_deviation(fact_values_t& cursor, int n, double) {
  if (n <= 1) return kInfinity;
  return std::sqrt(spread(cursor, n) / (static_cast<double>(n) * (n - 1)));
}

double population_variance(fact_values_t& cursor, int n, double) {
  if (n == 0) return 0.0;
  return spread(cursor, n) / (static_cast<double>(n) * n);
}

double population_deviation(fact_values_t& cursor, int n, double s) {
  return std::sqrt(population_variance(cursor, n, s));
}

double root_mean_square(fact_values_t& cursor, int n, double) {
  if (n == 0) return kInfinity;
  double q = 0.0;
  for (int i = 0; i < n; ++i) {
    const double v = read(cursor);
    q += v * v;
  }
  return std::sqrt(q / n);
}

// Searched by code, never indexed by it: MIN, code 4, stands before SUM, code 3. The third field
// must be 1 for a routine that uses its last argument, which is otherwise 0.
constexpr fact_modifier_t kModifiers[] = {
    {first_value, kModNone, 0, "NONE"},
    {first_value, kModRank, 0, "RANK"},
    {first_value, kModCount, 0, "COUNT"},
    {minimum, kModMin, 0, "MIN"},
    {maximum, kModMax, 0, "MAX"},
    {sum, kModSum, 1, "SUM"},
    {average, kModAvg, 1, "AVG"},
    {average_deviation, kModAveDev, 1, "AVEDEV"},
    {sample_variance, kModVar, 1, "VAR"},
    {sample_deviation, kModStdDev, 1, "STDDEV"},
    {population_variance, kModVarP, 1, "VARP"},
    {population_deviation, kModStdDevP, 1, "STDDEVP"},
    {root_mean_square, kModRms, 0, "RMS"},
};

}  // namespace

const fact_modifier_t& find_fact_modifier(std::uint8_t code) {
  for (const fact_modifier_t& m : kModifiers)
    if (m.code == code) return m;
  throw olap_error<std::invalid_argument>(
      0x10002, pvarn::strprintf("Illegal fact modifier '%d'", static_cast<int>(code)));
}

}  // namespace KVOLAP
