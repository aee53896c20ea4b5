/*
 * Keeps one entry store per fact column, found by a linear search on the column number.
 */
#include "engine/facts/key_statistics.h"

#include <utility>

namespace KVOLAP {

KeyStatistics::Column& KeyStatistics::column(int column) {
  for (Column& c : columns_)
    if (c.column == column) return c;
  const auto keys = static_cast<std::size_t>(keys_);
  columns_.push_back(Column{column, work_array<Entry>(keys), std::vector<unsigned char>(keys, 0)});
  return columns_.back();
}

// Appends without searching; column() returns the first match, so a second store for one column
// would never be reached.
void KeyStatistics::adopt(int column, work_array<Entry> entries) {
  const auto keys = static_cast<std::size_t>(keys_);
  columns_.push_back(Column{column, std::move(entries), std::vector<unsigned char>(keys, 1)});
}

}  // namespace KVOLAP
