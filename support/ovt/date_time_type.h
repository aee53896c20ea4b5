// Descriptor of the three time types "timestamp", "date" and "time".
//
// A value is a signed 64-bit count of ticks of 1/256 microsecond since the
// start of calendar day 0 (1600-12-31). A date is the tick count at a day's
// start, a time a tick count within one day. Days and times of day are split
// with floor division, so values before day 0 read as dates on the proleptic
// Gregorian calendar. Text forms: 2004-05-06-13.45.07.000123 (timestamp),
// 2004-05-06 (date), 13.45.07.000123 (time).
#pragma once

#include <cstdint>

#include "support/ovt/scalar_desc.h"

namespace ovt {

// Tick counts.
inline constexpr int64_t ticks_per_microsecond = 256;
inline constexpr int64_t ticks_per_hundredth = 2'560'000;
inline constexpr int64_t ticks_per_second = 256'000'000;
inline constexpr int64_t ticks_per_day = 22'118'400'000'000;

class SDateTimeType : public SScalarDesc {
 public:
  explicit SDateTimeType(unsigned char id) : SScalarDesc(id) {}

  // Values of different types compare at the coarser granularity: a timestamp
  // against a date by its day, against a time by its time of day.
  int compare(const SScalarDesc& other, const void* mine, int n, const void* theirs, int m,
              int modifiers) const override;
  void* convert(const SScalarDesc& source, void* dest, int n, const void* src,
                int m) const override;
  // Fields outside their ranges (month 1-12, day 1-31, hour 0-23, minute and
  // second 0-59) and dates outside the tick range are not recognised.
  int from_string(void* dest, int count, const char* text, int length) const override;
  std::string to_string(const void* values, int count) const override;
  void* fill(void* values, int count, int mode) const override;
  // Stores 0 and extracts nothing.
  std::istream& read(std::istream& in, void* values, int count) const override;
};

}  // namespace ovt
