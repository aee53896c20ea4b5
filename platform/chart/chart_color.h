// Colours of the chart: 0x00BBGGRR values plus two markers, and the
// palette series take their colours from.
#pragma once

#include <cstdint>

// "Use the series' colour": the colour a point carries when it was added
// without one of its own.
inline constexpr int32_t clTeeColor = 0x20000000;
// No colour at all: the element is not filled.
inline constexpr int32_t clChartNone = 0x1FFFFFFF;

// The colour of the index-th series: a fixed palette that cycles, so the
// same index gives the same colour everywhere. Negative indexes count as 0.
int32_t GetDefaultColor(int index);
// Number of distinct colours before the palette repeats.
int GetDefaultColorCount();
