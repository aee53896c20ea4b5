#include "support/pvarn/calendar.h"

#include <stdexcept>

namespace pvarn {
namespace {

constexpr std::int64_t kDaysPer400Years = 146097;
constexpr std::int64_t kDaysPer100Years = 36524;
constexpr std::int64_t kDaysPer4Years = 1461;
constexpr std::int64_t kBaseYear = 1601;

// Days before each month of a common year; index 0 is unused.
constexpr int kDaysBeforeMonth[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool is_leap(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

std::int64_t days_from_date(const date& d) {
  if (d.month < 1 || d.month > 12) throw std::out_of_range("The month is out of range");
  // Earlier years are moved forward by whole 400-year cycles, which have a
  // fixed number of days, so the count below needs no negative division.
  std::int64_t year = d.year;
  std::int64_t cycles = 0;
  if (year < kBaseYear) {
    cycles = (kBaseYear - year + 399) / 400;
    year += 400 * cycles;
  }
  const std::int64_t y = year - kBaseYear;
  std::int64_t days = y * 365 + y / 4 - y / 100 + y / 400 + kDaysBeforeMonth[d.month] + d.day;
  if (d.month > 2 && is_leap(year)) ++days;
  return days - cycles * kDaysPer400Years;
}

date date_from_days(std::int64_t days) {
  // Far outside the years 0-65535; keeps the arithmetic below from overflowing.
  constexpr std::int64_t kFar = std::int64_t{1} << 40;
  if (days < -kFar || days > kFar) throw std::out_of_range("The day number is out of range");
  // Day offset from 1 January 1601, moved into [0, 400 years) like above.
  std::int64_t offset = days - 1;
  std::int64_t cycles = offset / kDaysPer400Years;
  offset %= kDaysPer400Years;
  if (offset < 0) {
    offset += kDaysPer400Years;
    --cycles;
  }
  std::int64_t centuries = offset / kDaysPer100Years;
  if (centuries == 4) centuries = 3;  // the last day of a 400-year cycle
  offset -= centuries * kDaysPer100Years;
  const std::int64_t quads = offset / kDaysPer4Years;
  offset -= quads * kDaysPer4Years;
  std::int64_t years = offset / 365;
  if (years == 4) years = 3;  // the last day of a leap year
  offset -= years * 365;

  const std::int64_t year = kBaseYear + 400 * cycles + 100 * centuries + 4 * quads + years;
  if (year < 0 || year > 65535) throw std::out_of_range("The day number is out of range");
  const bool leap = is_leap(year);
  int month = 12;
  while (offset < kDaysBeforeMonth[month] + (leap && month > 2)) --month;
  const std::int64_t day = offset - kDaysBeforeMonth[month] - (leap && month > 2) + 1;
  return date{static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month), static_cast<std::uint16_t>(year)};
}

}  // namespace pvarn
