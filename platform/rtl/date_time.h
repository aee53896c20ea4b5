// TDateTime: days since 1899-12-30 as a double, the integer part the date and
// the fraction the time of day. For a negative value the date is the integer
// part (rounded towards zero) and the time its absolute fraction, so -1.25 is
// 1899-12-29 06:00.
//
// Decoding and text conversions accept 0001-01-01 to 9999-12-31 (EConvertError
// otherwise) and use the settings of format_settings.h.
#pragma once

#include <cstdint>

#include "platform/rtl/ansi_string.h"
#include "platform/rtl/format_settings.h"

class TDateTime {
 public:
  TDateTime() = default;
  TDateTime(double value) : Val(value) {}
  operator double() const { return Val; }

  double Val = 0.0;
};

// Year 1..9999, month 1..12, day within the month; EConvertError otherwise.
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
// Hour 0..23, minutes and seconds 0..59, milliseconds 0..999; EConvertError otherwise.
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
void DecodeDate(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day);
void DecodeTime(TDateTime value, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime value);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

TDateTime Now();
TDateTime Date();

// Format tokens (letters in either case): c d dd ddd dddd ddddd dddddd
// m mm mmm mmmm (minutes right after h/hh) yy yyyy h hh n nn s ss z zzz
// t tt am/pm a/p ampm / : and quoted literals in '' or "".
AnsiString FormatDateTime(const AnsiString& format, TDateTime value);
AnsiString FormatDateTime(const AnsiString& format, TDateTime value, const TFormatSettings& settings);
// The short date and the long time, the time left out when it is midnight.
AnsiString DateTimeToStr(TDateTime value);
AnsiString DateToStr(TDateTime value);
AnsiString TimeToStr(TDateTime value);
