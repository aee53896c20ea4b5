/*
 * Guards for the chart's bounded settings: both limits themselves pass, and a refused value
 * throws, so a setter must call them before it stores.
 */
#include "platform/chart/chart_error.h"

#include <cmath>

namespace chart_detail {

void CheckRange(const char* what, int64_t value, int64_t low, int64_t high) {
  if (value < low || value > high)
    throw EChartException("%s must be between %d and %d: %d", {what, low, high, value});
}

void CheckFinite(const char* what, double value) {
  if (!std::isfinite(value)) throw EChartException("%s must be a finite number", {what});
}

}  // namespace chart_detail
