// The data capacity: the most source records that the next reading of a
// data set into a cube takes. One process-wide number, not a cube's own;
// kNoDataCapacityLimit (all ones), the initial value, means no limit.
//
// The first reading of a data set's records after the limit was set takes
// it, whichever cube that reading serves (a cube activated on its
// DataSource, or open_dataset of any cube's cursor), and leaves no limit
// behind: the limit applies to that one opening only. So when another cube
// is built from a data set first, that cube gets the limit and the cube it
// was meant for gets none. A data-set opening that fails before it reads
// records (a field the data set lacks) leaves the limit for the next one;
// text imports (ImportData, open_textfile) and stored-cube loads neither
// take nor use it. Main thread only, like every cube build.
#pragma once

#include <cstdint>

inline constexpr uint32_t kNoDataCapacityLimit = 0xFFFFFFFF;

// Stores capacity and gives it back.
uint32_t set_cube_data_capacity(uint32_t capacity);
uint32_t get_cube_data_capacity();
// The limit for the reading that calls it, leaving no limit behind.
uint32_t take_cube_data_capacity();
