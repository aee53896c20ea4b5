// A dimension's unique values as the storage file holds them, and back.
//
// Serialized values follow each other in code order: fixed-size values in
// their in-memory form; a FixedString value as its characters up to the first
// NUL plus one NUL (a value filling the whole width takes exactly the width);
// a string pointer value as its text and one NUL. The builders check the
// inflated block against the header before they allocate or index anything.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/data/data_array.h"
#include "engine/grouping/hyper_cube.h"

namespace KVOLAP {

// The widest FixedString a storage file may declare.
inline constexpr std::uint32_t kMaxFixedStringWidth = 65535;

// The serialized values of real dimension `dim` of the cube: `values` values
// encoded by storage code `code` (width `arraydim` for FixedString).
std::vector<unsigned char> serialize_values(HyperCube& cube, unsigned dim, int code,
                                            std::uint32_t arraydim, std::uint32_t values);

// The value table of a dimension from its inflated block. Throws bad_header
// when the block does not hold exactly `values` values of that code.
DataArray make_values_array(const std::vector<unsigned char>& block, int code,
                            std::uint32_t arraydim, std::uint32_t values);

}  // namespace KVOLAP
