/*
 * Checks the splitters that take a part such as the year, week or hour out of an engine timestamp,
 * using the standard library's calendar as the reference. ticks_of() turns a calendar day and time
 * into engine ticks, split() runs one generator on such a value and widens its result, and
 * Splitters holds one generator per modifier. The tests walk two centuries day by day, then pin
 * known dates, a date before the engine's day 0, refused source types and refused modifiers.
 */
#include "components/cube/date_splitters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/rtl/exception.h"
#include "support/olap_exception.h"
#include "support/ovt/date_time_type.h"
#include "support/ovt/scalar_desc.h"

namespace {

// Names, not the whole of std::chrono: in a unity batch a using-directive
// here would reach the files compiled after this one.
using std::chrono::days;
using std::chrono::December;
using std::chrono::January;
using std::chrono::July;
using std::chrono::March;
using std::chrono::May;
using std::chrono::sys_days;
using std::chrono::weekday;
using std::chrono::year;
using std::chrono::year_month_day;
using ovt::ticks_per_day;
using ovt::ticks_per_second;

// Engine ticks of a calendar day and a time of day, counted by the standard
// library's calendar from the engine's day 0, 31 December 1600.
int64_t ticks_of(sys_days day, int64_t seconds_of_day = 0, int64_t milliseconds = 0) {
  // 1 January 1601 gives 1, and days before 31 December 1600 give negative counts.
  const int64_t days = (day - sys_days{year{1600} / December / 31}).count();
  return days * ticks_per_day + seconds_of_day * ticks_per_second + milliseconds * 256'000;
}

// The value a splitter computes for a timestamp source, widened.
int64_t split(const KVOLAP::Generator& g, int64_t ticks, int source_type = ovt::id_timestamp) {
  // The result type decides how many bytes of out hold the value, so it is asked for first and the
  // switch reads just that width.
  const ovt::SValueType type = g.describe(ovt::scalar_desc(source_type), 0);
  unsigned char out[8] = {};
  g.compute(out, &ticks);
  switch (type.desc()->scalar_id()) {
    // memcpy reads the value without needing out to be aligned for it.
    case ovt::id_uint16: {
      uint16_t v;
      std::memcpy(&v, out, 2);
      return v;
    }
    case ovt::id_int8:
      return static_cast<signed char>(out[0]);
    case ovt::id_byte:
      return out[0];
    // Wider results take all eight bytes, such as the tick counts of the date and time-of-day
    // splits.
    default: {
      int64_t v;
      std::memcpy(&v, out, 8);
      return v;
    }
  }
}

// Owns the generators for modifiers 1 to 12, indexed by the modifier's value. Slot 0 stays null,
// so operator[] must not be given 0.
struct Splitters {
  std::unique_ptr<KVOLAP::Generator> g[13];
  Splitters() {
    for (int m = 1; m <= 12; ++m) g[m].reset(KVOLAP::make_splitter(static_cast<TDimModifier>(m)));
  }
  const KVOLAP::Generator& operator[](TDimModifier m) const { return *g[m]; }
};

TEST(DateSplitters, EveryDayFrom1900To2100MatchesTheCalendar) {
  const Splitters s;
  const sys_days first{year{1900} / January / 1};
  const sys_days last{year{2100} / December / 31};
  int checked = 0;
  for (sys_days day = first; day <= last; day += days{1}, ++checked) {
    const year_month_day ymd{day};
    const int y = static_cast<int>(ymd.year());
    const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const int d = static_cast<int>(static_cast<unsigned>(ymd.day()));
    const sys_days new_year{ymd.year() / January / 1};
    const int64_t iso_monday_offset = weekday{new_year}.iso_encoding() - 1;
    // Weeks start on Monday and the week holding 1 January is week 1, however short, which differs
    // from ISO numbering. In 2006, which began on a Sunday, the offset is 6: 1 January gives 6 / 7
    // + 1 = 1 and 2 January gives 7 / 7 + 1 = 2.
    const int64_t expected_week = (iso_monday_offset + (day - new_year).count()) / 7 + 1;
    // A different time of day on each day.
    const int64_t seconds = (checked * 7919) % 86400;
    // 7919 shares no factor with 86400, so no time of day repeats within the loop: the first days
    // get 0, 7919 and 15838 seconds. The milliseconds check that fractions do not disturb the
    // whole seconds.
    const int64_t ticks = ticks_of(day, seconds, checked % 1000);
    SCOPED_TRACE(std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d));
    ASSERT_EQ(split(s[mt_y_split], ticks), y);
    ASSERT_EQ(split(s[mt_q_split], ticks), (m - 1) / 3 + 1);
    ASSERT_EQ(split(s[mt_m_split], ticks), m);
    // Days 1 to 10, 11 to 20 and 21 to the month's end; the last part has 8 to 11 days.
    ASSERT_EQ(split(s[mt_t_split], ticks), d <= 10 ? 1 : d <= 20 ? 2 : 3);
    ASSERT_EQ(split(s[mt_w_split], ticks), expected_week);
    ASSERT_EQ(split(s[mt_dw_split], ticks), static_cast<int64_t>(weekday{day}.iso_encoding()));
    ASSERT_EQ(split(s[mt_d_split], ticks), d);
    // The date split is the tick count at midnight and the time split the rest, so the two add up
    // to the source value.
    ASSERT_EQ(split(s[mt_date_split], ticks), ticks_of(day));
    ASSERT_EQ(split(s[mt_hour_split], ticks), seconds / 3600);
    ASSERT_EQ(split(s[mt_min_split], ticks), seconds / 60 % 60);
    ASSERT_EQ(split(s[mt_sec_split], ticks), seconds % 60);
    ASSERT_EQ(split(s[mt_time_split], ticks), ticks - ticks_of(day));
  }
  // 201 years of 365 days are 73365, plus 49 leap days: 1900 and 2100 have none, 2000 has one.
  // This catches a loop that ends early.
  EXPECT_EQ(checked, 73414);
}

TEST(DateSplitters, KnownDaysAndWeeks) {
  const Splitters s;
  const int64_t t = ticks_of(sys_days{year{2004} / December / 31}, 14 * 3600 + 35 * 60 + 7, 250);
  // Indexed by modifier value, with entry 0 unused. The week is 53 because 2004 began on a
  // Thursday: (3 + 365) / 7 + 1.
  const int64_t expected[] = {0, 2004, 4, 12, 3, 53, 5, 31};
  for (int m = 1; m <= 7; ++m)
    EXPECT_EQ(split(s[static_cast<TDimModifier>(m)], t), expected[m]) << m;
  EXPECT_EQ(split(s[mt_hour_split], t), 14);
  EXPECT_EQ(split(s[mt_min_split], t), 35);
  EXPECT_EQ(split(s[mt_sec_split], t), 7);
  // 2007 begins on a Monday, 2006 on a Sunday.
  EXPECT_EQ(split(s[mt_w_split], ticks_of(sys_days{year{2007} / January / 1})), 1);
  EXPECT_EQ(split(s[mt_w_split], ticks_of(sys_days{year{2007} / January / 8})), 2);
  EXPECT_EQ(split(s[mt_w_split], ticks_of(sys_days{year{2006} / January / 1})), 1);
  EXPECT_EQ(split(s[mt_w_split], ticks_of(sys_days{year{2006} / January / 2})), 2);
  // Before the engine's day 0 the date and time of day still split by the calendar.
  const int64_t old = ticks_of(sys_days{year{1500} / March / 1}, 3600 + 2);
  // The tick count is negative here, so dividing toward zero would give 2 March; the split has to
  // round down to the day.
  EXPECT_EQ(split(s[mt_y_split], old), 1500);
  EXPECT_EQ(split(s[mt_d_split], old), 1);
  EXPECT_EQ(split(s[mt_hour_split], old), 1);
  EXPECT_EQ(split(s[mt_sec_split], old), 2);
  EXPECT_EQ(split(s[mt_time_split], old), 3602 * ticks_per_second);
}

TEST(DateSplitters, SourceTypesAndModifiers) {
  const Splitters s;
  // Time splitters accept times and dates; a date has hour 0.
  EXPECT_EQ(split(s[mt_hour_split], 5 * 3600 * ticks_per_second, ovt::id_time), 5);
  EXPECT_EQ(split(s[mt_hour_split], ticks_of(sys_days{year{2020} / May / 5}), ovt::id_date), 0);
  // Caught by hand, since the text is checked as well as the type; FAIL() covers the case that
  // nothing is thrown.
  try {
    s[mt_y_split].describe(ovt::scalar_desc(ovt::id_time), 0);
    FAIL();
  } catch (const std::domain_error& e) {
    EXPECT_STREQ(
        e.what(),
        "TimestampSplitter splitter can only process source dimensions of types Date and DateTime");
  }
  EXPECT_THROW(s[mt_date_split].describe(ovt::scalar_desc(ovt::id_char), 10), std::domain_error);
  EXPECT_THROW(s[mt_sec_split].describe(ovt::scalar_desc(ovt::id_int32), 0), std::domain_error);
  // Both ends are refused: mt_none and 13, one past the last modifier.
  EXPECT_THROW(KVOLAP::make_splitter(mt_none), EAssertionFailed);
  EXPECT_THROW(KVOLAP::make_splitter(static_cast<TDimModifier>(13)), EAssertionFailed);
  // The caller owns the clone, which must split like the original: July gives 7.
  std::unique_ptr<KVOLAP::Generator> copy(s[mt_m_split].clone());
  EXPECT_EQ(split(*copy, ticks_of(sys_days{year{2020} / July / 4})), 7);
}

}  // namespace
