/*
 * Looks up paper sizes by scanning a small constant table, and converts lengths between tenths of
 * a millimetre, engine units and PDF points by fixed factors.
 */
#include "platform/report/paper_sizes.h"

#include <cmath>
#include <iterator>

namespace {

// The common sizes; a number missing here falls back to the caller's size.
constexpr TfrPaperInfo kPapers[] = {
    {1, 2159, 2794, "Letter"},
    {2, 2159, 2794, "Letter Small"},
    {3, 2794, 4318, "Tabloid"},
    {4, 4318, 2794, "Ledger"},
    {5, 2159, 3556, "Legal"},
    {6, 1397, 2159, "Statement"},
    {7, 1841, 2667, "Executive"},
    {8, 2970, 4200, "A3"},
    {9, 2100, 2970, "A4"},
    {10, 2100, 2970, "A4 Small"},
    {11, 1480, 2100, "A5"},
    {12, 2500, 3540, "B4 (JIS)"},
    {13, 1820, 2570, "B5 (JIS)"},
    {14, 2159, 3302, "Folio"},
    {15, 2150, 2750, "Quarto"},
    {16, 2540, 3556, "10x14"},
    {17, 2794, 4318, "11x17"},
    {18, 2159, 2794, "Note"},
    {20, 1048, 2413, "Envelope #10"},
    {27, 1100, 2200, "Envelope DL"},
    {28, 1620, 2290, "Envelope C5"},
    {34, 1760, 2500, "Envelope B5"},
    {37, 984, 1905, "Envelope Monarch"},
    {42, 2500, 3530, "ISO B4"},
    {43, 1000, 1480, "Japanese Postcard"},
    {66, 4200, 5940, "A2"},
    {69, 2000, 1480, "Double Japanese Postcard"},
    {70, 1050, 1480, "A6"},
};

}  // namespace

const TfrPaperInfo* FindPaper(int number) {
  // The numbers have gaps (19 is absent, for instance), so the entry is matched by its Number and
  // not by its position.
  for (const TfrPaperInfo& p : kPapers)
    if (p.Number == number) return &p;
  return nullptr;
}

int TenthsMMToUnits(int tenths) {
  // 0.36 units make a tenth of a millimetre: A4's 2970 gives 1069.2, so 1069.
  return static_cast<int>(std::lround(static_cast<double>(tenths) * 0.36));
}

int UnitsToTenthsMM(int units) {
  // Rounding both ways can lose a tenth: 1069 units give 2969, not the 2970 they came from.
  return static_cast<int>(std::lround(static_cast<double>(units) / 0.36));
}

double UnitsToPoints(double units) {
  // 3.6 * 25.4 is the units in an inch; A4's 756 units become about 595.28 points.
  return units * 72.0 / (3.6 * 25.4);
}
