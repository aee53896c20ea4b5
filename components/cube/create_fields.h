// Creating a cube's dimensions and base facts from the fields of its data
// set.
#pragma once

class TZervaCube;

// Flags of CreateFieldsFromDS.
inline constexpr unsigned long cfd_Ask = 1;          // ask before recreating
inline constexpr unsigned long cfd_Keep = 2;         // keep the fields, add the missing
inline constexpr unsigned long cfd_NoDims = 4;       // create no dimensions
inline constexpr unsigned long cfd_NoFacts = 8;      // create no base facts
inline constexpr unsigned long cfd_DateSplits = 16;  // year ... day of month of date fields

// Every numeric field of the data set becomes a base fact (sum), every
// other field a dimension of its type; with cfd_DateSplits a date or
// date-time field also gets its seven virtual dimensions YEAR_<field> ...
// DAYOFMONTH_<field>. Unless recreating, names the cube has already are
// skipped. Answers whether the dimensions or base facts changed.
// EOLAPValueError 21 for a null cube; EOLAPStateError 70 without a data set,
// 71 when it has no fields; EOLAPFieldError 37 for a field type a dimension
// cannot hold.
bool CreateFieldsFromDS(TZervaCube* cube, unsigned long flags);
