/*
 * Converts between day-count doubles, calendar fields and text. Decoding runs through split, which
 * checks the range and rounds to whole milliseconds, and then through civil_from_days, after the
 * day number is shifted to count from 1970. Encoding takes the reverse path through
 * days_from_civil. Text output decodes the value once in DateFormatter and then walks the format
 * string, re-entering the walk for tokens that stand for a format held in the settings. The
 * shorter text functions differ only in the format they pass to FormatDateTime.
 */
#include "platform/rtl/date_time.h"

#include <chrono>
#include <cmath>
#include <string>

#include "platform/rtl/exception.h"
#include "platform/rtl/float_conversion.h"
#include "platform/rtl/sys_const.h"

namespace {

constexpr int64_t kMsPerDay = 86'400'000;
constexpr int64_t kUnixDayOfZero = -25569;  // 1899-12-30 counted from 1970-01-01

// Days from 1970-01-01 of a proleptic Gregorian date (floor division throughout).
int64_t days_from_civil(int64_t y, int m, int d) {
  // Years are counted from March here, so that a leap day is the last day of its year and shifts
  // no later month. January and February therefore belong to the year before: 1970-01-01 is worked
  // out as month 10 (March being 0) of 1969.
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Days before the month in a March-based year: March gives 2 / 5 = 0, April 155 / 5 = 31, May
  // 308 / 5 = 61.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 years; 719468 is the distance from 0000-03-01 to
  // 1970-01-01, which makes the latter come out as 0.
  return era * 146097 + doe - 719468;
}

// Inverse of days_from_civil, through the same 400-year eras and March-based years; z may be
// negative.
void civil_from_days(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The corrections take out the leap days before dividing by 365. The last one matters only on
  // the final day of an era: for doe 146096 the quotient is 399, where it would be 400 without it.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// The day (integer part towards zero) and the time of day in milliseconds
// (the absolute fraction, rounded; a full day carries into the day).
void split(TDateTime t, int64_t& day, int64_t& ms) {
  // 0001-01-01 .. 9999-12-31 23:59:59.999; also keeps the conversions below defined.
  if (!(t.Val > -693594.0 && t.Val < 2958466.0)) throw EConvertError(SDateTimeRange, {FloatToStr(t.Val)});
  // The negated range test above refuses NaN as well, so the casts below see only finite values.
  // For -1.25, whole is -1 and the fraction 0.25 gives 21600000 ms, 06:00.
  const double whole = std::trunc(t.Val);
  day = static_cast<int64_t>(whole);
  ms = static_cast<int64_t>(std::llround(std::fabs(t.Val - whole) * kMsPerDay));
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    // The carry moves away from zero, since a negative value's fraction counts away from zero too:
    // -1.9999999999 becomes day -2 at midnight.
    day += t.Val < 0 ? -1 : 1;
  }
}

std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// Holds the decoded fields, so nested formats print the same moment as the outer one. The settings
// are kept by reference and must outlive the formatter.
class DateFormatter {
 public:
  DateFormatter(TDateTime t, const TFormatSettings& s) : s_(s) {
    int64_t day = 0, ms = 0;
    split(t, day, ms);
    civil_from_days(day + kUnixDayOfZero, year_, month_, day_);
    // Counts from 0 for Sunday, the index the day name arrays are read with. The second modulo
    // lifts negative remainders: day 0 gives -25565 % 7 = -1, then 6, Saturday.
    week_day_ = static_cast<int>(((day + kUnixDayOfZero + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
    hour_ = static_cast<int>(ms / 3'600'000);
    min_ = static_cast<int>(ms / 60'000 % 60);
    sec_ = static_cast<int>(ms / 1000 % 60);
    msec_ = static_cast<int>(ms % 1000);
    // Tested after rounding, so a time that rounds to midnight counts as none and "c" leaves it
    // out.
    has_time_ = ms != 0;
  }

  void run(const std::string& f, std::string& out, int depth = 0) {
    if (depth > 2) return;  // settings formats that refer to themselves
    // Set while the last letter token was an hour. Separators and quoted text leave it alone, so
    // the mm in "hh:mm" means minutes; any other letter token clears it, so in "hh:nn mm" it means
    // the month. Each nested run starts with its own.
    bool after_hour = false;
    for (size_t i = 0; i < f.size();) {
      const char c = f[i];
      const char lc = static_cast<char>(c | 0x20);
      if (c == '\'' || c == '"') {
        size_t close = f.find(c, i + 1);
        // An unclosed quote takes the rest of the format as literal text, and i then passes the
        // end and stops the loop.
        if (close == std::string::npos) close = f.size();
        out.append(f, i + 1, close - i - 1);
        i = close + 1;
        continue;
      }
      // A repeated letter, in mixed case too, forms one token of length n; other characters are
      // taken singly.
      size_t n = 1;
      if (std::isalpha(static_cast<unsigned char>(c)))
        while (i + n < f.size() && (f[i + n] | 0x20) == lc) ++n;
      bool hour_token = false;
      switch (lc) {
        case 'c':
          run(s_.ShortDateFormat, out, depth + 1);
          if (has_time_) {
            out += ' ';
            run(s_.LongTimeFormat, out, depth + 1);
          }
          break;
        case 'd':
          if (n == 1) out += std::to_string(day_);
          else if (n == 2) out += two(day_);
          else if (n == 3) out += s_.ShortDayNames[week_day_];
          else if (n == 4) out += s_.LongDayNames[week_day_];
          else if (n == 5) run(s_.ShortDateFormat, out, depth + 1);
          else run(s_.LongDateFormat, out, depth + 1);
          break;
        case 'm':
          if (after_hour && n <= 2) out += n == 1 ? std::to_string(min_) : two(min_);
          else if (n == 1) out += std::to_string(month_);
          else if (n == 2) out += two(month_);
          else if (n == 3) out += s_.ShortMonthNames[month_ - 1];
          else out += s_.LongMonthNames[month_ - 1];
          break;
        case 'y':
          // y and yy both print two digits, 2005 as 05; longer runs print at least four, year 33
          // as 0033.
          if (n <= 2) {
            out += two(year_ % 100);
          } else {
            const std::string y = std::to_string(year_);
            out += std::string(y.size() < 4 ? 4 - y.size() : 0, '0') + y;
          }
          break;
        case 'h': {
          int h = hour_;
          // Hours 0 and 12 both print as 12, and 13 as 1.
          if (twelve_hour_after(f, i + n)) h = h % 12 == 0 ? 12 : h % 12;
          out += n == 1 ? std::to_string(h) : two(h);
          hour_token = true;
          break;
        }
        case 'n':
          out += n == 1 ? std::to_string(min_) : two(min_);
          break;
        case 's':
          out += n == 1 ? std::to_string(sec_) : two(sec_);
          break;
        case 'z':
          out += n < 3 ? std::to_string(msec_) : std::string(msec_ < 100 ? msec_ < 10 ? "00" : "0" : "") + std::to_string(msec_);
          break;
        case 't':
          run(n == 1 ? s_.ShortTimeFormat : s_.LongTimeFormat, out, depth + 1);
          break;
        case 'a': {
          const size_t len = ampm_length(f, i);
          if (len == 0) {
            out.append(f, i, n);
            break;
          }
          const bool pm = hour_ >= 12;
          if (len == 4) {
            out += pm ? s_.TimePMString : s_.TimeAMString;
          } else {
            // The marker is copied from the format itself, so its letter case is kept: "AM/PM"
            // prints PM in the afternoon, from offset 3, and "a/p" prints p, from offset 2.
            const size_t at = len == 5 ? (pm ? i + 3 : i) : (pm ? i + 2 : i);
            out.append(f, at, len == 5 ? 2 : 1);
          }
          // n counted only the repeated a; the whole marker has to be skipped, or its remaining
          // letters would be read as tokens.
          n = len;
          break;
        }
        case '/':
          out += s_.DateSeparator;
          break;
        case ':':
          out += s_.TimeSeparator;
          break;
        default:
          out.append(f, i, n);
      }
      if (std::isalpha(static_cast<unsigned char>(c))) after_hour = hour_token;
      i += n;
    }
  }

 private:
  // Length of an "ampm" (4), "am/pm" (5) or "a/p" (3) token at i, or 0.
  static size_t ampm_length(const std::string& f, size_t i) {
    auto at = [&](const char* token) {
      const std::string t(token);
      if (i + t.size() > f.size()) return false;
      for (size_t k = 0; k < t.size(); ++k)
        if ((f[i + k] | 0x20) != t[k] && !(t[k] == '/' && f[i + k] == '/')) return false;
      return true;
    };
    if (at("am/pm")) return 5;
    if (at("ampm")) return 4;
    if (at("a/p")) return 3;
    return 0;
  }

  // Looks ahead from an hour token for an am/pm marker, skipping quoted text and stopping at the
  // next hour, so each hour answers only to a marker before the next one. Only the format string
  // being run is searched, not the one that nested it.
  static bool twelve_hour_after(const std::string& f, size_t i) {
    for (; i < f.size(); ++i) {
      const char c = f[i];
      if (c == '\'' || c == '"') {
        const size_t close = f.find(c, i + 1);
        if (close == std::string::npos) return false;
        i = close;
      } else if ((c | 0x20) == 'h') {
        return false;
      } else if ((c | 0x20) == 'a' && ampm_length(f, i) != 0) {
        return true;
      }
    }
    return false;
  }

  const TFormatSettings& s_;
  int year_ = 0, month_ = 0, day_ = 0, week_day_ = 0;
  int hour_ = 0, min_ = 0, sec_ = 0, msec_ = 0;
  bool has_time_ = false;
};

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// A month outside 1 to 12 gives 0 rather than an error.
int DaysInMonth(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// On failure result is left untouched. The month is tested before DaysInMonth is asked.
bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return false;
  // Subtracting the negative constant moves the origin back to 1899-12-30: 1970-01-01 becomes
  // 25569.
  result = TDateTime(static_cast<double>(days_from_civil(year, month, day) - kUnixDayOfZero));
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime t;
  if (!TryEncodeDate(year, month, day, t)) throw EConvertError(SDateEncodeError);
  return t;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999) return false;
  result = TDateTime(static_cast<double>(((hour * 60 + min) * 60 + sec) * 1000 + msec) / kMsPerDay);
  return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime t;
  if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError(STimeEncodeError);
  return t;
}

// Shares split's rounding with DecodeTime, so the two agree near midnight: half a millisecond or
// less before it, both report the next day at 00:00:00.000.
void DecodeDate(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day) {
  int64_t d = 0, ms = 0;
  split(value, d, ms);
  int y = 0, m = 0, dd = 0;
  civil_from_days(d + kUnixDayOfZero, y, m, dd);
  year = static_cast<uint16_t>(y);
  month = static_cast<uint16_t>(m);
  day = static_cast<uint16_t>(dd);
}

void DecodeTime(TDateTime value, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec) {
  int64_t d = 0, ms = 0;
  split(value, d, ms);
  hour = static_cast<uint16_t>(ms / 3'600'000);
  min = static_cast<uint16_t>(ms / 60'000 % 60);
  sec = static_cast<uint16_t>(ms / 1000 % 60);
  msec = static_cast<uint16_t>(ms % 1000);
}

int DayOfWeek(TDateTime value) {
  int64_t d = 0, ms = 0;
  split(value, d, ms);
  return static_cast<int>(((d + kUnixDayOfZero + 4) % 7 + 7) % 7) + 1;
}

TDateTime Now() {
  using namespace std::chrono;
  const auto since = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  // The clock counts from 1970 in UTC, and no time zone offset is applied.
  return TDateTime(static_cast<double>(since) / kMsPerDay - kUnixDayOfZero);
}

TDateTime Date() { return TDateTime(std::floor(Now().Val)); }

AnsiString FormatDateTime(const AnsiString& format, TDateTime value, const TFormatSettings& settings) {
  std::string out;
  // An empty format is treated as "c".
  DateFormatter(value, settings).run(format.empty() ? std::string("c") : std::string(format), out);
  return AnsiString(std::move(out));
}

AnsiString FormatDateTime(const AnsiString& format, TDateTime value) {
  return FormatDateTime(format, value, FormatSettings());
}

AnsiString DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }
AnsiString DateToStr(TDateTime value) { return FormatDateTime("ddddd", value); }
AnsiString TimeToStr(TDateTime value) { return FormatDateTime("tt", value); }
