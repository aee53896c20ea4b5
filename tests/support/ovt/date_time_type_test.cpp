/*
 * Pins down how the timestamp, date and time types print, parse, compare, convert and fill their
 * int64 tick counts. Tick 0 is midnight of 1600-12-31 and a microsecond is 256 ticks, so counts
 * below zero are earlier dates. The tests fetch a descriptor by type id and hand it raw pointers
 * with element counts. Many of them reuse one sample moment, split into the tick of its midnight
 * and the ticks since then.
 */
#include "support/ovt/date_time_type.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "support/ovt/ovt_error.h"

namespace {

using namespace ovt;

const SScalarDesc& date_time_desc(int id) {
  return *scalar_desc(id);
}

constexpr int64_t kDay = ticks_per_day;
constexpr int64_t kSecond = ticks_per_second;
// 2004-05-06 13:45:07.000123
constexpr int64_t kSample = 3258473243392031488;
// Integer division drops the time of day. It rounds toward zero, which equals the floor only
// because kSample is positive; ticks before 0 need a true floor.
constexpr int64_t kSampleDay = kSample / kDay * kDay;
constexpr int64_t kSampleTime = kSample - kSampleDay;

std::string text(int id, int64_t v) {
  return date_time_desc(id).to_string(&v, 1);
}

TEST(DateTimeType, TextForms) {
  struct Case {
    int id;
    int64_t value;
    const char* text;
  };
  // The two int64 limits show the whole printable range, from the year 0459 to 2742. Tick -1
  // prints as the last microsecond of the day before tick 0, not as a moment on the same day.
  const Case cases[] = {
      {id_timestamp, kSample, "2004-05-06-13.45.07.000123"},
      {id_date, kSample, "2004-05-06"},
      {id_time, kSampleTime, "13.45.07.000123"},
      {id_timestamp, 0, "1600-12-31-00.00.00.000000"},
      {id_timestamp, std::numeric_limits<int64_t>::max(), "2742-09-15-23.10.18.963967"},
      // Before tick 0: floor division on the proleptic calendar.
      {id_timestamp, -1, "1600-12-30-23.59.59.999999"},
      {id_date, -36856 * kDay, "1500-02-03"},
      {id_timestamp, std::numeric_limits<int64_t>::min(), "0459-04-17-00.49.41.036032"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text(c.id, c.value), c.text);
  }
  std::ostringstream out;
  date_time_desc(id_date).print(out, &kSample, 1);
  EXPECT_EQ(out.str(), "2004-05-06");
}

TEST(DateTimeType, ParsesText) {
  constexpr int64_t kUnchanged = 0x1234;
  struct Case {
    int id;
    const char* text;
    // Characters consumed, 0 when the text is refused. It can be less than what shaped the value:
    // "2004-05-06-13.45" counts only the 10 of the date, yet the hour and minute are in the
    // result.
    int used;
    int64_t value;
  };
  // Digits after the seconds count whole microseconds, so ".5" adds 5 * 256 ticks, not half a
  // second. A date needs its midnight inside int64: 0459-04-17 is refused although later moments
  // of that day can be printed, and 0459-04-18, day -416999, is the first one accepted.
  const Case cases[] = {
      {id_timestamp, "2004-05-06", 10, kSampleDay},
      {id_timestamp, "2004-05-06-13.45.07", 19, kSampleDay + (13 * 3600 + 45 * 60 + 7) * kSecond},
      {id_timestamp, "2004-05-06-13.45.07.5", 21,
       kSampleDay + (13 * 3600 + 45 * 60 + 7) * kSecond + 5 * 256},
      {id_timestamp, "2004-05-06-13.45.07.000123", 26, kSample},
      {id_timestamp, "2004-05-06 13.45.07", 10, kSampleDay},
      {id_timestamp, "2004-05-06-13.45", 10, kSampleDay + (13 * 3600 + 45 * 60) * kSecond},
      {id_date, "2004-05-06-13.45.07", 10, kSampleDay},
      {id_time, "13.45.07", 8, (13 * 3600 + 45 * 60 + 7) * kSecond},
      {id_time, "13:45:07", 0, kUnchanged},
      {id_date, "1500-02-03", 10, -36856 * kDay},
      {id_date, "0459-04-18", 10, -416999 * kDay},
      // Not recognised: fields out of range, dates beyond the tick range, no date.
      {id_date, "2004-13-01", 0, kUnchanged},
      {id_date, "2004-99-01", 0, kUnchanged},
      {id_date, "2004-00-10", 0, kUnchanged},
      {id_date, "2004-02-30", 0, kUnchanged},
      {id_date, "2004-04-00", 0, kUnchanged},
      {id_date, "0459-04-17", 0, kUnchanged},
      {id_date, "2742-09-16", 0, kUnchanged},
      {id_timestamp, "2004-05-06-24.00.00", 0, kUnchanged},
      {id_timestamp, "2004-05-06-99", 0, kUnchanged},
      {id_time, "12.60.00", 0, kUnchanged},
      {id_time, "12.00.60", 0, kUnchanged},
      {id_timestamp, "13.45.07", 0, kUnchanged},
      {id_timestamp, "", 0, kUnchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The starting value shows that a refused text leaves the target untouched.
    int64_t v = kUnchanged;
    EXPECT_EQ(date_time_desc(c.id).from_string(&v, 1, c.text, static_cast<int>(std::string(c.text).size())),
              c.used);
    EXPECT_EQ(v, c.value);
  }
  int64_t v = 0;
  EXPECT_EQ(date_time_desc(id_date).from_string(&v, 1, "2004-05-06", 7), 0);  // the length bounds the text
  EXPECT_EQ(date_time_desc(id_date).from_string(nullptr, 1, "2004-05-06", 10), 0);
}

TEST(DateTimeType, TextRoundTripsBeforeAndAfterTheEpoch) {
  // The last value lies one microsecond after the earliest midnight that can be parsed.
  for (int64_t v : {int64_t{0}, kSample, -kSample, -1 - 5 * kDay, int64_t{-416999} * kDay + 256}) {
    SCOPED_TRACE(v);
    const std::string s = text(id_timestamp, v);
    int64_t back = 0;
    EXPECT_EQ(date_time_desc(id_timestamp).from_string(&back, 1, s.c_str(), static_cast<int>(s.size())), 26);
    // Rounds v down to a multiple of 256. For -1 - 5 * kDay the division gives -5 * kDay and the
    // remainder is -1, so another 256 is taken off; without that the expected value would be later
    // than v.
    EXPECT_EQ(back, v / 256 * 256 - (v % 256 < 0 ? 256 : 0));  // microsecond precision
  }
}

TEST(DateTimeType, ComparesAtTheCoarserGranularity) {
  const int64_t at18 = kSampleDay + 18 * 3600 * kSecond;
  const int64_t date = kSampleDay;
  const int64_t at17 = 17 * 3600 * kSecond;
  // Compares one element of each type, and the sign tells which side is greater.
  auto cmp = [](int a_id, int64_t a, int b_id, int64_t b) {
    return date_time_desc(a_id).compare(date_time_desc(b_id), &a, 1, &b, 1, 0);
  };
  EXPECT_EQ(cmp(id_timestamp, at18, id_date, date), 0);
  // Against a time only the time of day counts, so 18:00 is after 17:00 whatever the date. Against
  // a date only the day counts, which makes 18:00 equal to its own midnight above.
  EXPECT_EQ(cmp(id_timestamp, at18, id_time, at17), 1);
  EXPECT_EQ(cmp(id_date, date, id_timestamp, at18), 0);
  EXPECT_EQ(cmp(id_time, at17, id_timestamp, at18), -1);
  EXPECT_EQ(cmp(id_timestamp, at18, id_timestamp, date), 1);
  EXPECT_EQ(cmp(id_date, -1, id_timestamp, -kDay), 0);  // both on 1600-12-30
  EXPECT_THROW(cmp(id_date, date, id_int64, date), incompatible_error);
  const int64_t two[2] = {0, 0};
  // Two elements against one are refused even though the types match.
  EXPECT_THROW(date_time_desc(id_date).compare(date_time_desc(id_date), two, 2, two, 1, 0), incompatible_error);
}

TEST(DateTimeType, ConvertsFillsAndReads) {
  int64_t out = 99;
  const int64_t six = 6 * 3600 * kSecond;
  // A date has no time of day and a time has no day, so converting either into the other gives 0.
  date_time_desc(id_time).convert(date_time_desc(id_date), &out, 1, &kSampleDay, 1);
  EXPECT_EQ(out, 0);
  date_time_desc(id_date).convert(date_time_desc(id_time), &out, 1, &six, 1);
  EXPECT_EQ(out, 0);
  date_time_desc(id_time).convert(date_time_desc(id_timestamp), &out, 1, &kSample, 1);
  EXPECT_EQ(out, kSampleTime);
  date_time_desc(id_date).convert(date_time_desc(id_timestamp), &out, 1, &kSample, 1);
  EXPECT_EQ(out, kSampleDay);
  // Tick -1 belongs to the day that starts at -kDay; rounding toward zero would give day 0.
  const int64_t before = -1;
  date_time_desc(id_date).convert(date_time_desc(id_timestamp), &out, 1, &before, 1);
  EXPECT_EQ(out, -kDay);
  EXPECT_THROW(date_time_desc(id_date).convert(date_time_desc(id_double), &out, 1, &kSample, 1), incompatible_error);

  int64_t v[2] = {5, 5};
  date_time_desc(id_timestamp).fill(v, 2, fill_max);
  EXPECT_EQ(v[1], std::numeric_limits<int64_t>::max());
  // The minimum fill is 0, not the lowest int64, although ticks below 0 are valid values.
  date_time_desc(id_timestamp).fill(v, 2, fill_min);
  EXPECT_EQ(v[0], 0);
  // A selector that is neither fill_max nor fill_min yields null, and the zeros of the fill before
  // it still count as blank.
  EXPECT_EQ(date_time_desc(id_timestamp).fill(v, 2, 0), nullptr);
  EXPECT_TRUE(date_time_desc(id_timestamp).is_blank(v, 2));

  // Reading a date from a stream stores 0 over the 7 and consumes no text: the position stays at
  // 0.
  std::istringstream in("2004-05-06");
  v[0] = 7;
  date_time_desc(id_date).read(in, v, 1);
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(in.tellg(), 0);
}

}  // namespace
