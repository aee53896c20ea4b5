// Per-cell extent arrays of the base data grid: column widths, row heights
// and tab stops. An empty array means that none is stored and every cell
// takes the default. Sizes are checked with the grid's errors.
#pragma once

#include <vector>

using TZExtents = std::vector<int>;

// The largest number of cells an array may hold.
inline constexpr int MaxGridExtents = 134217725;

// Sets the number of cells (new cells take default_value).
// EInvalidZGridOperation: STooManyDeleted below 0, SGridTooLarge above
// MaxGridExtents.
void ResizeExtents(TZExtents& extents, long long count, int default_value);
// Inserts amount cells at index (a negative amount deletes -amount cells
// from index). SIndexOutOfRange for an index outside 0..size, then the
// errors of ResizeExtents for the new size.
void ModifyExtents(TZExtents& extents, int index, int amount, int default_value);
// Moves the entry at from to to, shifting those between.
void MoveExtent(TZExtents& extents, int from, int to);
