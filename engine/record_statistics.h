// Minimum and maximum over the records beneath the groups of a permutation's
// levels, in one pass over the records in permutation order.
//
// A statistic over records read cell by cell walks each cell's records
// through the value cursor; a view reads every group of its levels, so the
// first read fills the levels at once instead: every level from the root to
// the deepest one the permutation's cells use (and the point's own), for the
// fact and for every other minimum or maximum over records of the same
// source that the fact set uses.
//
// The values equal the cell-by-cell folds bit for bit. Such a fold keeps a
// NaN that comes first and otherwise the last value equal to the extreme of
// the values that are not NaN; each key group's run gives its first value
// and that extreme, and the groups above fold those in record order.
#pragma once

namespace KVOLAP {

class DPoint;
class ModifiedFact;

// Fills the cache cells still not computed, as above, of `fact` (a cached
// minimum or maximum over records of a basic fact read straight from the
// cube); `depth` is the count depth of the point. False, with nothing
// filled, when the fact or the point does not qualify or the point's group
// has no records: the caller computes the cell the plain way.
bool fill_record_extremes(ModifiedFact& fact, const DPoint& point, int depth);

}  // namespace KVOLAP
