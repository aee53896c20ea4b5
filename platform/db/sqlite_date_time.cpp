/*
 * Converts between TDateTime and the texts and Julian day numbers of SQLite. A text is read by a
 * cursor that takes fixed-width parts from left to right, and TryEncodeDate and TryEncodeTime then
 * judge the ranges. A TDateTime counts days from 1899-12-30 with the time as a fraction that takes
 * the sign of the date, so negative dates are handled apart.
 */
#include "platform/db/sqlite_date_time.h"

#include <cmath>

#include "platform/rtl/format.h"

namespace {

// Points into the caller's text without copying it. A failed read leaves the cursor where it
// stopped, so callers give up instead of trying another form.
class Scanner {
 public:
  Scanner(const char* text, size_t length) : p_(text), end_(text + length) {
    while (p_ < end_ && *p_ == ' ') ++p_;
    while (end_ > p_ && end_[-1] == ' ') --end_;
  }
  bool at_end() const { return p_ == end_; }
  bool peek(char c) const { return p_ < end_ && *p_ == c; }
  bool skip(char c) {
    if (!peek(c)) return false;
    ++p_;
    return true;
  }
  // Exactly n digits.
  bool number(int n, int& value) {
    value = 0;
    for (int i = 0; i < n; ++i, ++p_) {
      if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
      value = value * 10 + (*p_ - '0');
    }
    return true;
  }
  // One or more digits read as a fraction, in milliseconds.
  bool fraction_ms(int& ms) {
    ms = 0;
    int digits = 0;
    // Every digit is consumed but only three count: "5" gives 500 and "1239" gives 123.
    for (; p_ < end_ && *p_ >= '0' && *p_ <= '9'; ++p_, ++digits)
      if (digits < 3) ms = ms * 10 + (*p_ - '0');
    for (int i = digits; i < 3; ++i) ms *= 10;
    return digits > 0;
  }
  // Two digits followed by ':' tell a time from a date.
  bool time_ahead() const { return end_ - p_ >= 3 && p_[2] == ':'; }

 private:
  const char* p_;
  const char* end_;
};

bool scan_time(Scanner& s, double& time) {
  int h, m, sec = 0, ms = 0;
  if (!s.number(2, h) || !s.skip(':') || !s.number(2, m)) return false;
  // Seconds are optional, and a fraction is accepted only after them.
  if (s.skip(':')) {
    if (!s.number(2, sec)) return false;
    if (s.skip('.') && !s.fraction_ms(ms)) return false;
  }
  TDateTime t;
  if (!TryEncodeTime(h, m, sec, ms, t)) return false;
  time = t.Val;
  return true;
}

}  // namespace

bool SQLiteTextToDateTime(const char* text, size_t length, TDateTime& value) {
  Scanner s(text, length);
  double time = 0.0;
  if (s.time_ahead()) {
    if (!scan_time(s, time) || !s.at_end()) return false;
    value = time;
    return true;
  }
  int y, mo, d;
  if (!s.number(4, y) || !s.skip('-') || !s.number(2, mo) || !s.skip('-') || !s.number(2, d)) return false;
  TDateTime date;
  if (!TryEncodeDate(y, mo, d, date)) return false;
  // After the date comes either the end or one separator and a time that reaches the end; a
  // separator with nothing behind it fails.
  if (!s.at_end() && !((s.skip(' ') || s.skip('T')) && scan_time(s, time) && s.at_end())) return false;
  // Before 1899-12-30 the time of day counts away from zero.
  value = date.Val < 0 ? date.Val - time : date.Val + time;
  return true;
}

TDateTime JulianDayToDateTime(double julian_day) {
  double days = julian_day - 2415018.5;
  if (days >= 0) return days;
  // The day is taken downwards and the time then counted away from zero: 2415017.25 gives days
  // -1.25, date -2 and time 0.75, so -2.75, which is 1899-12-28 18:00.
  double date = std::floor(days);
  return date - (days - date);
}

AnsiString DateTimeToSQLiteText(TDateTime value) {
  uint16_t y, mo, d, h, mi, s, ms;
  DecodeDate(value, y, mo, d);
  DecodeTime(value, h, mi, s, ms);
  AnsiString text = Format("%.4d-%.2d-%.2d", {y, mo, d});
  if (h || mi || s || ms) text += Format(" %.2d:%.2d:%.2d", {h, mi, s});
  if (ms) text += Format(".%.3d", {ms});
  return text;
}
