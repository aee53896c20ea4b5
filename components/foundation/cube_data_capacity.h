// The data capacity: the most source records that the next cube build reads
// from a data set. One process-wide number; kNoDataCapacityLimit (all ones),
// the initial value, means no limit. The cube resets it after each build so
// that a limit applies to one opening only (reset_capacity.h). Main thread
// only, like every cube build.
#pragma once

#include <cstdint>

inline constexpr uint32_t kNoDataCapacityLimit = 0xFFFFFFFF;

// Stores capacity and gives it back.
uint32_t set_cube_data_capacity(uint32_t capacity);
uint32_t get_cube_data_capacity();
