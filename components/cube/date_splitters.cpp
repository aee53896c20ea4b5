/*
 * Derives calendar and clock values from engine tick counts with integer arithmetic. A modifier is
 * first turned into a part, a source family and a result type. The generator built from these
 * checks the source type in describe and, in compute, calls split_one and narrows its result to
 * the result type. split_value calls the same split_one, so a value asked for without a cube
 * agrees with the generator's before narrowing. Ticks are split by floor division into a day
 * number and a time of day, and only the calendar parts go on to a civil date.
 */
#include "components/cube/date_splitters.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "platform/rtl/exception.h"
#include "support/olap_exception.h"
#include "support/ovt/date_time_type.h"
#include "support/ovt/scalar_desc.h"

namespace KVOLAP {
namespace {

using ovt::ticks_per_day;

// Rounds towards minus infinity, where C++ division rounds towards zero: floor_div(-1, 7) is -1,
// while -1 / 7 is 0. A tick just before day 0 thus falls into day -1.
int64_t floor_div(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days from 0000-03-01 (proleptic Gregorian) to the engine's day 0, 1600-12-31:
// four 400-year cycles and the 305 days from 1 March to 31 December.
constexpr int64_t kDayZeroShift = 4 * 146097 + 305;

struct CivilDate {
  int year;
  int month;
  int day;
};

// The calendar date of an engine day number. Years are counted from 1 March
// so that the leap day falls at the end of the counted year.
CivilDate civil_from_day(int64_t day) {
  // Day 0 gives z = 584693, which is cycle 4 and day 305 of it, so year 0 of the cycle, month 9
  // from March and day 31: 1600-12-31.
  const int64_t z = day + kDayZeroShift;
  const int64_t cycle = floor_div(z, 146097);
  const int64_t day_of_cycle = z - cycle * 146097;  // 0..146096
  // Leap days are taken out before dividing by 365. Day 1460 of a cycle, a 29 February, gives
  // (1460 - 1) / 365 = 3 and so stays in the fourth year instead of opening the fifth.
  const int64_t year_of_cycle =
      (day_of_cycle - day_of_cycle / 1460 + day_of_cycle / 36524 - day_of_cycle / 146096) / 365;
  const int64_t day_of_year =
      day_of_cycle - (365 * year_of_cycle + year_of_cycle / 4 - year_of_cycle / 100);
  // From March on, month lengths repeat as 31, 30, 31, 30, 31, which makes 153 days for five
  // months. Day 365 gives 1827 / 153 = 11, February, and the next line makes it the 29th.
  const int64_t month_from_march = (5 * day_of_year + 2) / 153;  // 0 = March
  const int day_of_month = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  const int month =
      static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  // January and February close the year counted from March, so they belong to the next calendar
  // year.
  const int64_t year = year_of_cycle + cycle * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<int>(year), month, day_of_month};
}

// The engine day number of 1 January of year.
int64_t day_of_new_year(int year) {
  const int64_t y = static_cast<int64_t>(year) - 1;  // January counts with the year before
  const int64_t cycle = floor_div(y, 400);
  const int64_t year_of_cycle = y - cycle * 400;
  // March to December take the days 0 to 305. For 1601 the result is 4 * 146097 + 306 - 584693 =
  // 1, the day after the engine's day 0.
  const int64_t day_of_year = 306;  // 1 January, counted from 1 March
  const int64_t day_of_cycle =
      365 * year_of_cycle + year_of_cycle / 4 - year_of_cycle / 100 + day_of_year;
  return cycle * 146097 + day_of_cycle - kDayZeroShift;
}

// 0 for Monday ... 6 for Sunday; the engine's day 0 was a Sunday.
int64_t weekday_from_monday(int64_t day) {
  // Day 0 gives 6 and day 1 gives 0. Before day 0 the remainder may be negative: day -7 gives -1,
  // corrected to 6, again a Sunday.
  const int64_t r = (day + 6) % 7;
  return r < 0 ? r + 7 : r;
}

int64_t hundredths_of_day(int64_t ticks) {
  // The floor keeps the time of day at zero or above for negative ticks as well.
  const int64_t time = ticks - floor_div(ticks, ticks_per_day) * ticks_per_day;
  return time / ovt::ticks_per_hundredth;
}

// Which value a splitter derives; the order follows the modifiers.
enum class Part {
  year,
  quarter,
  month,
  ten_days,
  week,
  weekday,
  day,
  date,
  hour,
  minute,
  second,
  time
};

// Source families.
enum class Family { timestamp, date, time };

// Holds nothing but its three constant choices, so compute depends only on the source value and a
// clone is a plain copy.
class Splitter : public Generator {
 public:
  Splitter(Part part, Family family, int result_id)
      : part_(part), family_(family), result_(result_id, 0) {}

  void compute(void* dst, const void* src) const override {
    int64_t ticks;
    // Copying the bytes makes no demand on the alignment of src; the same holds for dst below.
    std::memcpy(&ticks, src, sizeof ticks);
    const int64_t value = split_one(part_, ticks);
    // The result type decides how many bytes are written, so dst must have room for two, one or
    // eight of them.
    switch (result_.desc()->scalar_id()) {
      case ovt::id_uint16: {
        const uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(dst, &v, sizeof v);
        break;
      }
      case ovt::id_int8:
      case ovt::id_byte: {
        const unsigned char v = static_cast<unsigned char>(value);
        std::memcpy(dst, &v, sizeof v);
        break;
      }
      default:
        std::memcpy(dst, &value, sizeof value);
    }
  }

  ovt::SValueType describe(const ovt::SScalarDesc* type, int) const override {
    const int id = type ? static_cast<int>(type->scalar_id()) : static_cast<int>(ovt::id_null);
    // A missing type counts as null and is refused. A pure time holds no date, so only the time
    // family takes it.
    const bool accepted = id == ovt::id_timestamp || id == ovt::id_date ||
                          (family_ == Family::time && id == ovt::id_time);
    if (!accepted) throw olap_error<std::domain_error>(0x20003, refusal());
    return result_;
  }

  Generator* clone() const override { return new Splitter(*this); }

  static int64_t split_one(Part part, int64_t ticks) {
    // The first switch answers what the day number or the time of day alone can tell; the calendar
    // date is worked out only for the remaining parts.
    const int64_t day = floor_div(ticks, ticks_per_day);
    switch (part) {
      case Part::date:
        return day * ticks_per_day;
      case Part::time:
        return ticks - day * ticks_per_day;
      case Part::hour:
        // 13:45:30 is 4953000 hundredths: / 360000 gives hour 13, / 6000 gives 825 and % 60 minute
        // 45, / 100 gives 49530 and % 60 second 30.
        return hundredths_of_day(ticks) / 360000;
      case Part::minute:
        return hundredths_of_day(ticks) / 6000 % 60;
      case Part::second:
        return hundredths_of_day(ticks) / 100 % 60;
      case Part::weekday:
        return weekday_from_monday(day) + 1;
      default:
        break;
    }
    const CivilDate date = civil_from_day(day);
    switch (part) {
      case Part::year:
        return date.year;
      case Part::quarter:
        return (date.month - 1) / 3 + 1;
      case Part::month:
        return date.month;
      case Part::ten_days:
        // Day 31 would come out as a fourth period, so it is put into the third.
        return date.day <= 30 ? (date.day - 1) / 10 + 1 : 3;
      case Part::week: {
        const int64_t new_year = day_of_new_year(date.year);
        // Adding the weekday of 1 January aligns the count to Mondays. If the year begins on a
        // Wednesday (2), 5 January gives 6 / 7 + 1 = 1 and Monday the 6th gives 7 / 7 + 1 = 2. The
        // last days of December keep their own year's count, up to 54.
        return (weekday_from_monday(new_year) + day - new_year) / 7 + 1;
      }
      default:
        return date.day;
    }
  }

 private:
  const char* refusal() const {
    switch (family_) {
      case Family::timestamp:
        return "TimestampSplitter splitter can only process source dimensions of types Date and "
               "DateTime";
      case Family::date:
        return "Date splitter can only process source dimensions of types Date and DateTime";
      default:
        return "Time splitter can only process source dimensions of DateTime type.";
    }
  }

  Part part_;
  Family family_;
  ovt::SValueType result_;
};

struct SplitterKind {
  Part part;
  Family family;
  int result_id;
};

SplitterKind kind_of(TDimModifier modifier) {
  switch (modifier) {
    case mt_y_split:
      return {Part::year, Family::timestamp, ovt::id_uint16};
    case mt_q_split:
      return {Part::quarter, Family::timestamp, ovt::id_int8};
    case mt_m_split:
      return {Part::month, Family::timestamp, ovt::id_int8};
    case mt_t_split:
      return {Part::ten_days, Family::timestamp, ovt::id_int8};
    case mt_w_split:
      return {Part::week, Family::timestamp, ovt::id_int8};
    case mt_dw_split:
      return {Part::weekday, Family::timestamp, ovt::id_int8};
    case mt_d_split:
      return {Part::day, Family::timestamp, ovt::id_int8};
    case mt_date_split:
      return {Part::date, Family::date, ovt::id_date};
    case mt_hour_split:
      return {Part::hour, Family::time, ovt::id_byte};
    case mt_min_split:
      return {Part::minute, Family::time, ovt::id_byte};
    case mt_sec_split:
      return {Part::second, Family::time, ovt::id_byte};
    case mt_time_split:
      return {Part::time, Family::time, ovt::id_time};
    default:
      throw EAssertionFailed("Invalid modifier ID");
  }
}

}  // namespace

Generator* make_splitter(TDimModifier modifier) {
  // kind_of throws for an unknown modifier before anything is allocated.
  const SplitterKind kind = kind_of(modifier);
  return new Splitter(kind.part, kind.family, kind.result_id);
}

int64_t split_value(TDimModifier modifier, int64_t ticks) {
  // No source type is checked here, unlike in describe; the caller must pass ticks that suit the
  // modifier.
  return Splitter::split_one(kind_of(modifier).part, ticks);
}

}  // namespace KVOLAP
