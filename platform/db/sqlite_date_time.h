// Dates and times as SQLite keeps them: ISO-8601 texts or Julian day
// numbers (the forms its date functions read and write).
#pragma once

#include <cstddef>

#include "platform/rtl/date_time.h"

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.fff]]" (or 'T' between date and
// time), "HH:MM[:SS[.fff]]" (a time of day alone), with blanks around;
// digits of a second beyond milliseconds are dropped. False for any other
// text or a field out of its range.
bool SQLiteTextToDateTime(const char* text, size_t length, TDateTime& value);
// A Julian day number (day 2415018.5 is 1899-12-30 00:00) as a TDateTime.
TDateTime JulianDayToDateTime(double julian_day);
// "YYYY-MM-DD" for midnight, else "YYYY-MM-DD HH:MM:SS" with ".fff" when
// there are milliseconds: the forms DATE and DATETIME columns hold, and
// ones that compare as texts in date order.
AnsiString DateTimeToSQLiteText(TDateTime value);
