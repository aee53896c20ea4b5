// The data capacity: the most source records that the next reading of a
// data set into a cube takes. One process-wide number; kNoDataCapacityLimit
// (all ones), the initial value, means no limit. The reading takes the limit
// as it starts (the number is back to no limit from then on), so a limit
// applies to that one opening, and no other cube's build, text import or
// stored-cube load resets or uses it. Main thread only, like every cube
// build.
#pragma once

#include <cstdint>

inline constexpr uint32_t kNoDataCapacityLimit = 0xFFFFFFFF;

// Stores capacity and gives it back.
uint32_t set_cube_data_capacity(uint32_t capacity);
uint32_t get_cube_data_capacity();
// The limit for the reading that calls it, leaving no limit behind.
uint32_t take_cube_data_capacity();
