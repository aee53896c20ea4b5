// The paper table of the report engine: paper numbers as printer drivers
// count them, with their sizes in tenths of a millimetre (portrait), and the
// engine's unit conversions (3.6 units per millimetre).
#pragma once

#include "platform/rtl/ansi_string.h"

// Paper number 0: a user size given by width and height.
inline constexpr int kUserPaper = 0;
inline constexpr int kPaperA4 = 9;

struct TfrPaperInfo {
  int Number;
  int Width;  // tenths of a millimetre, portrait
  int Height;
  const char* Name;
};

// The entry for a paper number, or null for a number the table lacks.
const TfrPaperInfo* FindPaper(int number);

// Tenths of a millimetre to engine units (rounded to nearest) and back.
int TenthsMMToUnits(int tenths);
int UnitsToTenthsMM(int units);
// Engine units to PDF points (1/72 inch).
double UnitsToPoints(double units);
