/*
 * Checks the conversion between dates and day numbers, in which 1 January 1601 is day 1. Expected
 * values come from fixed numbers and from the calendar in std::chrono, and both directions are
 * tested against each other. The limits are 1 January of year 0 and 31 December 65535.
 */
#include "support/pvarn/calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace {

using pvarn::date;

bool operator==(const date& a, const date& b) {
  return a.day == b.day && a.month == b.month && a.year == b.year;
}

// Day number by the standard library's proleptic Gregorian calendar.
std::int64_t reference_days(int year, unsigned month, unsigned day) {
  using namespace std::chrono;
  const sys_days epoch = year_month_day{std::chrono::year{1600}, December, std::chrono::day{31}};
  const sys_days d = year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
  return (d - epoch).count();
}

TEST(Calendar, KnownDays) {
  struct Case {
    date d;
    std::int64_t days;
  };
  // For 1 March 1604, three common years give 1095 days, January and February of a leap year add
  // 60, and the first of March makes 1156.
  const Case cases[] = {
      {{1, 1, 1601}, 1},
      {{31, 12, 1600}, 0},
      {{1, 3, 1604}, 1156},
      {{29, 2, 2000}, reference_days(2000, 2, 29)},
      {{1, 1, 1}, reference_days(1, 1, 1)},
      // The library's calendar stops at 32767; 40000 years are 100 whole cycles.
      {{31, 12, 65535}, reference_days(25535, 12, 31) + 100 * 146097},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    EXPECT_EQ(pvarn::days_from_date(c.d), c.days);
    // Compared inside EXPECT_TRUE because gtest's templates would not find the operator defined in
    // this unnamed namespace.
    EXPECT_TRUE(pvarn::date_from_days(c.days) == c.d);
  }
}

TEST(Calendar, AgreesWithTheProlepticCalendarBothWays) {
  // Every day of years 0 to 3000, including the centuries and 400-year
  // boundaries on both sides of day 0.
  const std::int64_t first = reference_days(0, 1, 1);
  const std::int64_t last = reference_days(3000, 12, 31);
  for (std::int64_t n = first; n <= last; ++n) {
    const date d = pvarn::date_from_days(n);
    // ASSERT stops at the first wrong day; the loop runs over a million times and could otherwise
    // flood the output.
    ASSERT_EQ(reference_days(d.year, d.month, d.day), n);
    ASSERT_EQ(pvarn::days_from_date(d), n);
  }
}

TEST(Calendar, RefusesWhatHasNoDate) {
  EXPECT_THROW(pvarn::days_from_date(date{0, 0, 0}), std::out_of_range);
  EXPECT_THROW(pvarn::days_from_date(date{1, 13, 2004}), std::out_of_range);
  EXPECT_THROW(pvarn::date_from_days(reference_days(0, 1, 1) - 1), std::out_of_range);
  EXPECT_THROW(pvarn::date_from_days(pvarn::days_from_date(date{31, 12, 65535}) + 1), std::out_of_range);
  // The extreme inputs must be refused before arithmetic on them can overflow.
  EXPECT_THROW(pvarn::date_from_days(INT64_MIN), std::out_of_range);
  EXPECT_THROW(pvarn::date_from_days(INT64_MAX), std::out_of_range);
}

}  // namespace
