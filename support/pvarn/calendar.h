// Day numbers of the proleptic Gregorian calendar.
//
// Day 1 is 1 January 1601, so day 0 is 31 December 1600; earlier days are
// negative. The two conversions are exact inverses for every date of the
// years 0 to 65535. The record type system counts its date and time values
// in these days.
#pragma once

#include <cstdint>

namespace pvarn {

struct date {
  std::uint8_t day;     // 1-31
  std::uint8_t month;   // 1-12
  std::uint16_t year;
};

// The day number of a date; the day of the month is added as given.
// Throws std::out_of_range when the month is not 1-12.
std::int64_t days_from_date(const date& d);

// The date of a day number. Throws std::out_of_range when the year would not
// lie in 0-65535.
date date_from_days(std::int64_t days);

}  // namespace pvarn
