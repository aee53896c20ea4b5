/*
 * Compares, converts, parses, prints and fills timestamp, date and time values, all held as signed
 * 64-bit tick counts. One class serves the three types, and scalar_id() selects which part of the
 * count matters. Floor division splits a count into a day number and a non-negative time of day,
 * so counts below zero work too; comparison, conversion and printing all build on that split.
 * Incompatible types or differing element counts throw, whereas text that cannot be parsed yields
 * 0 and leaves the destination untouched.
 */
#include "support/ovt/date_time_type.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "support/ovt/text_scan.h"
#include "support/pvarn/calendar.h"

namespace ovt {
namespace {

// Copying bytes lets the value arrays have any alignment.
int64_t load(const void* values, int i) {
  int64_t v;
  std::memcpy(&v, static_cast<const char*>(values) + i * sizeof v, sizeof v);
  return v;
}

void store(void* values, int i, int64_t v) {
  std::memcpy(static_cast<char*>(values) + i * sizeof v, &v, sizeof v);
}

// Rounds down where plain division rounds towards zero: a count of -1 belongs to day -1, and
// time_of gives it the last tick of that day.
int64_t day_of(int64_t v) {
  return v / ticks_per_day - (v % ticks_per_day < 0 ? 1 : 0);
}
int64_t time_of(int64_t v) {
  const int64_t r = v % ticks_per_day;
  return r < 0 ? r + ticks_per_day : r;
}
// The start of the value's day; near the lowest tick counts, where that start
// is not representable, the start of the next day.
int64_t date_of(int64_t v) {
  int64_t d;
  if (__builtin_sub_overflow(v, time_of(v), &d)) return v / ticks_per_day * ticks_per_day;
  return d;
}

int64_t day_from_date(int year, int month, int day) {
  return pvarn::days_from_date(
      {static_cast<uint8_t>(day), static_cast<uint8_t>(month), static_cast<uint16_t>(year)});
}

bool leap_year(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table; from_string rejects other months before
// calling.
int days_in_month(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[month - 1] + (month == 2 && leap_year(year) ? 1 : 0);
}

// Writes v with exactly the given number of digits (leading zeros).
char* put_digits(char* p, int64_t v, int digits) {
  for (int i = digits - 1; i >= 0; --i, v /= 10) p[i] = static_cast<char>('0' + v % 10);
  return p + digits;
}

// One "%Nu" field of a date or time text.
struct field_scan {
  detail::scan_input in;
  bool bad = false;  // a field read a value outside its range

  // False means that no number was found. An out-of-range number still returns true and only sets
  // `bad`, so scanning goes on and the caller rejects the whole text at the end.
  bool number(int width, int lo, int hi, int& out) {
    bool negative, overflow;
    uint64_t magnitude;
    detail::skip_spaces(in);
    if (!detail::scan_integer(in, width, negative, magnitude, overflow)) return false;
    if ((negative && magnitude) || magnitude < static_cast<uint64_t>(lo) ||
        magnitude > static_cast<uint64_t>(hi))
      bad = true;
    out = static_cast<int>(std::min<uint64_t>(magnitude, INT32_MAX));
    return true;
  }
  bool literal(char c) {
    if (in.pos == in.end || *in.pos != c) return false;
    ++in.pos;
    return true;
  }
};

bool is_time_type(int id) {
  return id >= id_timestamp && id <= id_time;
}

}  // namespace

int SDateTimeType::compare(const SScalarDesc& other, const void* mine, int n, const void* theirs,
                           int m, int) const {
  if (!is_time_type(other.scalar_id()) || n != m)
    throw_incompatible(scalar_id(), other.scalar_id());
  // When a timestamp meets a date or a time, the narrower type sets the grain: a timestamp at noon
  // equals the date of the same day. Values of the same type are compared by their full counts.
  const int grain = scalar_id() == id_timestamp ? other.scalar_id() : scalar_id();
  for (int i = 0; i < n; ++i) {
    int64_t a = load(mine, i), b = load(theirs, i);
    if (other.scalar_id() != scalar_id()) {
      if (grain == id_date) {
        a = day_of(a);
        b = day_of(b);
      } else if (grain == id_time) {
        a = time_of(a);
        b = time_of(b);
      }
    }
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

void* SDateTimeType::convert(const SScalarDesc& source, void* dest, int n, const void* src,
                             int m) const {
  if (!is_time_type(source.scalar_id()) || n != m)
    throw_incompatible(scalar_id(), source.scalar_id());
  for (int i = 0; i < n; ++i) {
    // Each element is read before the same slot is written, so `dest` may be the same array as
    // `src`.
    const int64_t v = load(src, i);
    store(dest, i, scalar_id() == id_date ? date_of(v) : scalar_id() == id_time ? time_of(v) : v);
  }
  return dest;
}

int SDateTimeType::from_string(void* dest, int, const char* text, int length) const {
  if (!dest || !text) return 0;
  const size_t n = strnlen(text, static_cast<size_t>(std::clamp(length, 0, 31)));
  const bool has_date = scalar_id() != id_time;
  const bool has_time = scalar_id() != id_date;
  int year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0, micros = 0;
  field_scan scan{{text, text + n}};
  int k1 = 0, k2 = 0;
  if (has_date && scan.number(4, 0, 9999, year) && scan.literal('-') &&
      scan.number(2, 1, 12, month) && scan.literal('-') && scan.number(2, 1, 31, day))
    k1 = static_cast<int>(scan.in.pos - text);
  if (has_time) {
    // Goes back to just after the date, or to the start of the text when there is none. The dash
    // after a date is counted only if a full time follows, so a timestamp of a date alone means
    // midnight.
    scan.in.pos = text + k1;
    if ((scalar_id() != id_timestamp || k1 == 0 || scan.literal('-')) &&
        scan.number(2, 0, 23, hours) && scan.literal('.') && scan.number(2, 0, 59, minutes) &&
        scan.literal('.') && scan.number(2, 0, 59, seconds)) {
      // Recorded before the fraction is tried: for the time 13.05.09. the result is 8 and the last
      // dot is left unread.
      k2 = static_cast<int>(scan.in.pos - text) - k1;
      if (scan.literal('.') && scan.number(6, 0, 999999, micros))
        k2 = static_cast<int>(scan.in.pos - text) - k1;
    }
  }
  // A timestamp needs its date; a field outside its range spoils the text.
  if (k1 + k2 == 0 || scan.bad || (scalar_id() == id_timestamp && k1 == 0)) return 0;
  int64_t value = 0;
  if (has_date) {
    // Reached only with a complete date whose fields are in range, so the month can index the
    // table. 2023-02-29 fails here, though 29 passed the scan.
    if (day > days_in_month(year, month)) return 0;
    if (__builtin_mul_overflow(day_from_date(year, month, day), ticks_per_day, &value)) return 0;
  }
  if (has_time) {
    // Sums hundredths of a second first: 01.02.03 gives 360000 + 12000 + 300 = 372300. The
    // fraction is an integer count of microseconds, so .250 and .000250 mean the same.
    const int64_t time =
        (hours * int64_t{360000} + minutes * 6000 + seconds * 100) * ticks_per_hundredth +
        micros * ticks_per_microsecond;
    if (__builtin_add_overflow(value, time, &value)) return 0;
  }
  store(dest, 0, value);
  return k1 + k2;
}

std::string SDateTimeType::to_string(const void* values, int) const {
  const int64_t v = load(values, 0);
  char buf[32];
  char* p = buf;
  if (scalar_id() != id_time) {
    const pvarn::date d = pvarn::date_from_days(day_of(v));
    p = put_digits(p, d.year, 4);
    *p++ = '-';
    p = put_digits(p, d.month, 2);
    *p++ = '-';
    p = put_digits(p, d.day, 2);
    if (scalar_id() == id_timestamp) *p++ = '-';
  }
  if (scalar_id() != id_date) {
    const int64_t r = time_of(v);
    // The shift by 8 turns ticks into microseconds, and the division makes hundredths. 372300 then
    // prints as 01.02.03: 372300 / 360000 = 1, 62 % 60 = 2 and 3723 % 60 = 3.
    const int64_t c = (r >> 8) / 10000;
    p = put_digits(p, c / 360000, 2);
    *p++ = '.';
    p = put_digits(p, c / 6000 % 60, 2);
    *p++ = '.';
    p = put_digits(p, c / 100 % 60, 2);
    *p++ = '.';
    p = put_digits(p, (r % ticks_per_second) >> 8, 6);
  }
  return std::string(buf, p);
}

void* SDateTimeType::fill(void* values, int count, int mode) const {
  int64_t v;
  switch (mode) {
    case fill_zero:
    case fill_min:
      v = 0;
      break;
    case fill_max:
      v = std::numeric_limits<int64_t>::max();
      break;
    default:
      // An unknown mode leaves the values unchanged.
      return nullptr;
  }
  for (int i = 0; i < count; ++i) store(values, i, v);
  return values;
}

std::istream& SDateTimeType::read(std::istream& in, void* values, int) const {
  store(values, 0, 0);
  return in;
}

}  // namespace ovt
