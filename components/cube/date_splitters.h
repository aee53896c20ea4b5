// The generators of the cube's virtual date and time dimensions: one per
// dimension modifier, each deriving a value (year, quarter, month, ten-day
// period, week of year, day of week, day of month, date, hour, minute,
// second, time of day) from an engine date, timestamp or time value.
//
// Days and times of day are split with floor division, so values before the
// engine's day 0 give their proleptic Gregorian date and a time of day in
// 0..24h. Weeks begin on Monday; week 1 is the week that holds 1 January.
// The date splitters take date and timestamp sources, the time splitters
// also time sources; another source type makes the cube refuse the
// dimension (engine domain error 0x20003 naming the splitter).
#pragma once

#include "components/foundation/zerva_enums.h"
#include "engine/grouping/generator.h"

namespace KVOLAP {

// A new generator for modifier (the caller owns it); EAssertionFailed
// "Invalid modifier ID" for mt_none and values outside the enumeration.
Generator* make_splitter(TDimModifier modifier);

// The derived value of modifier for an engine timestamp (date or time of the
// same tick unit), as the splitter computes it; for tests and callers that
// need one value without a cube.
int64_t split_value(TDimModifier modifier, int64_t ticks);

}  // namespace KVOLAP
