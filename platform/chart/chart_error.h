// EChartException: what the chart raises for a setting out of its range or
// damaged chart data; chart settings come from stored forms and metadata,
// so every setter that takes a bounded value checks it.
#pragma once

#include <cstdint>

#include "platform/rtl/exception.h"

class EChartException : public Exception {
 public:
  using Exception::Exception;
};

namespace chart_detail {
// EChartException "<what> must be between <low> and <high>: <value>"
// unless low <= value <= high.
void CheckRange(const char* what, int64_t value, int64_t low, int64_t high);
// The same for floats; NaN and infinities are refused too.
void CheckFinite(const char* what, double value);
}  // namespace chart_detail
