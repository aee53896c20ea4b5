/*
 * Checks the conversions between SQLite's date texts or Julian day numbers and TDateTime, whose
 * whole part counts days and whose fraction is the time of day.
 */
#include "platform/db/sqlite_date_time.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SQLiteDateTime, ReadsIsoTexts) {
  const double day = EncodeDate(2024, 2, 29).Val;
  struct Case {
    const char* text;
    double expected;
  };
  // Fractions of a second are cut to milliseconds, so .1239 gives 123. A time alone gets day 0.
  const Case cases[] = {
      {"2024-02-29", day},
      {" 2024-02-29 ", day},
      {"2024-02-29 13:45", day + EncodeTime(13, 45, 0, 0).Val},
      {"2024-02-29T13:45:30", day + EncodeTime(13, 45, 30, 0).Val},
      {"2024-02-29 13:45:30.1239", day + EncodeTime(13, 45, 30, 123).Val},
      {"13:45:30.5", EncodeTime(13, 45, 30, 500).Val},
      {"1899-12-29 06:00", -1.25},  // before the origin the time counts away from zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TDateTime value;
    ASSERT_TRUE(SQLiteTextToDateTime(c.text, std::strlen(c.text), value));
    EXPECT_DOUBLE_EQ(value.Val, c.expected);
  }
  // The whole text has to match with two-digit parts, so a dangling colon or point fails.
  for (const char* bad : {"", "2024-2-29", "2024-02-30", "2024-02-29 25:00", "2024-02-29x", "13:60", "12:30:",
                          "2024-02-29 13:45:30.", "29/02/2024"}) {
    SCOPED_TRACE(bad);
    TDateTime value;
    EXPECT_FALSE(SQLiteTextToDateTime(bad, std::strlen(bad), value));
  }
}

TEST(SQLiteDateTime, JulianDaysAndText) {
  EXPECT_EQ(JulianDayToDateTime(2415018.5).Val, 0.0);
  EXPECT_EQ(JulianDayToDateTime(2460369.75).Val, EncodeDate(2024, 2, 29).Val + 0.25);
  // Three quarters of a day before the origin is 06:00 on day -1, written as -1.25 and not as
  // -0.75.
  EXPECT_EQ(JulianDayToDateTime(2415018.5 - 0.75).Val, -1.25);
  EXPECT_EQ(DateTimeToSQLiteText(EncodeDate(2024, 2, 29)), "2024-02-29");
  EXPECT_EQ(DateTimeToSQLiteText(EncodeDate(2024, 2, 29).Val + 0.5), "2024-02-29 12:00:00");
  EXPECT_EQ(DateTimeToSQLiteText(EncodeDate(987, 1, 2).Val - EncodeTime(3, 4, 5, 60).Val), "0987-01-02 03:04:05.060");
}

}  // namespace
