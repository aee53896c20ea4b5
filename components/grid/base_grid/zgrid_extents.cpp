/*
 * Grows, shrinks and reorders arrays of per-cell values for the grid. Each function checks its
 * arguments before it touches the array, so a range error leaves the contents as they were.
 * Insertions and deletions work on one contiguous run, and a move is a rotation that keeps the
 * size.
 */
#include "components/grid/base_grid/zgrid_extents.h"

#include <algorithm>

#include "components/grid/base_grid/zgrid_types.h"

void ResizeExtents(TZExtents& extents, long long count, int default_value) {
  if (count < 0) throw EInvalidZGridOperation(STooManyDeleted);
  if (count > MaxGridExtents) throw EInvalidZGridOperation(SGridTooLarge);
  extents.resize(static_cast<size_t>(count), default_value);
}

void ModifyExtents(TZExtents& extents, int index, int amount, int default_value) {
  if (amount == 0) return;
  long long size = static_cast<long long>(extents.size());
  if (index < 0 || index > size) throw EInvalidZGridOperation(SIndexOutOfRange);
  long long new_size = size + amount;
  // Deleting 2 cells from index 4 of 5 reaches 4 + 2 = 6, past the end, and throws.
  if (amount < 0 && index - amount > size) throw EInvalidZGridOperation(STooManyDeleted);
  if (new_size < 0) throw EInvalidZGridOperation(STooManyDeleted);
  if (new_size > MaxGridExtents) throw EInvalidZGridOperation(SGridTooLarge);
  if (amount > 0)
    extents.insert(extents.begin() + index, static_cast<size_t>(amount), default_value);
  else
    extents.erase(extents.begin() + index, extents.begin() + index - amount);
}

void MoveExtent(TZExtents& extents, int from, int to) {
  if (from == to || extents.empty()) return;
  int size = static_cast<int>(extents.size());
  if (from < 0 || from >= size || to < 0 || to >= size)
    throw EInvalidZGridOperation(SIndexOutOfRange);
  // Moving 1 to 3 turns a, b, c, d into a, c, d, b.
  if (from < to)
    std::rotate(extents.begin() + from, extents.begin() + from + 1, extents.begin() + to + 1);
  else
    std::rotate(extents.begin() + to, extents.begin() + from, extents.begin() + from + 1);
}
