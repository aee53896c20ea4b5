/*
 * Pins how calendar dates turn into day counts and back, how the time of day sits in the fraction,
 * and how both are written as text. Encoder and decoder are each held to the same table row, so
 * matching mistakes in the two cannot cancel out. Dates off the calendar, values out of range and
 * NaN must raise EConvertError.
 */
#include "platform/rtl/date_time.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "platform/rtl/exception.h"

namespace {

// Day 0 is 30 December 1899 and weekdays count from 1 for Sunday, so day 0, a Saturday, gives 7
// and day 1 gives 1.
TEST(DateTime, EncodeAndDecodeAroundTheEpoch) {
  const struct {
    int y, m, d;
    double days;
    int week_day;
  } cases[] = {
      {1899, 12, 30, 0, 7}, {1899, 12, 31, 1, 1}, {1900, 3, 1, 61, 5},  {2000, 2, 29, 36585, 3},
      {1, 1, 1, -693593, 2}, {9999, 12, 31, 2958465, 6}, {1600, 12, 31, -109206, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d).Val, c.days) << c.y << "-" << c.m;
    uint16_t y, m, d;
    DecodeDate(TDateTime(c.days), y, m, d);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d);
    EXPECT_EQ(DayOfWeek(TDateTime(c.days)), c.week_day) << c.days;
  }
  for (auto bad : {std::array{2001, 2, 29}, std::array{0, 1, 1}, std::array{2000, 13, 1}, std::array{2000, 4, 31}})
    EXPECT_THROW(EncodeDate(bad[0], bad[1], bad[2]), EConvertError);
}

TEST(DateTime, NegativeValuesKeepTheirTimeAsTheAbsoluteFraction) {
  uint16_t y, m, d, h, n, s, ms;
  // The whole part picks the day and the fraction counts forward from its midnight: -1.25 is 29
  // December at 06:00, where rounding down would give 28 December at 18:00.
  DecodeDate(TDateTime(-1.25), y, m, d);
  DecodeTime(TDateTime(-1.25), h, n, s, ms);
  EXPECT_EQ(d, 29);
  EXPECT_EQ(h, 6);
  DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, ms);
  EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 235959999);
  // A time that rounds up to a full day belongs to the next day.
  DecodeDate(TDateTime(0.99999999999), y, m, d);
  EXPECT_EQ(d, 31);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  // The first two lie one day outside the limits, -693593 and 2958465.
  for (double bad : {-693594.0, 2958466.0, 1e300, std::nan("")}) {
    EXPECT_THROW(DecodeDate(TDateTime(bad), y, m, d), EConvertError) << bad;
    EXPECT_THROW(DateTimeToStr(TDateTime(bad)), EConvertError) << bad;
  }
}

TEST(DateTime, Formatting) {
  // Plain addition holds only from day 0 on: -1 + 0.25 is -0.75, which reads as day 0 at 18:00.
  const TDateTime t = EncodeDate(2024, 3, 5).Val + EncodeTime(14, 7, 9, 45).Val;
  const struct {
    const char* format;
    const char* expected;
  } cases[] = {
      {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-05 14:07:09.045"},
      {"d/m/yy", "5/3/24"},
      {"ddd dddd mmm mmmm", "Tue Tuesday Mar March"},
      {"h:mm am/pm", "2:07 pm"},
      {"hh:mm AMPM", "02:07 PM"},
      {"h a/p", "2 p"},
      {"'d' \"m\" d", "d m 5"},
      {"c", "3/5/2024 2:07:09 PM"},
      {"ddddd t", "3/5/2024 2:07 PM"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.format, t), c.expected) << c.format;
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), "3/5/2024");
  EXPECT_EQ(DateTimeToStr(TDateTime(-525947.0)), "1/1/0460");
  TFormatSettings german;
  german.DateSeparator = '.';
  german.ShortDateFormat = "dd/mm/yyyy";
  german.LongTimeFormat = "hh:nn:ss";
  EXPECT_EQ(FormatDateTime("c", t, german), "05.03.2024 14:07:09");
}

}  // namespace
