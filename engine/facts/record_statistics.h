// Statistics over the records beneath the groups of a permutation's levels,
// computed for whole levels at once.
//
// Read cell by cell, a sum over a key group's records, or a minimum or
// maximum over a group's records, walks that group's records through the
// value cursor, reading the cube's column at scattered places; a view reads
// every group of its levels, so the first read fills the levels instead, in
// one pass over the records in permutation order: the key level's sums of
// the basic facts over the column and the minima and maxima over records of
// every level from the root to the deepest one the permutation's cells use
// (and the point's own, when a minimum or maximum is read), for every such
// fact that the fact set uses.
// Averages over records then fill a whole level from its sums and counts.
// What the pass finds for each key group goes into the permutation's key
// statistics (key_statistics.h), so the pass of another permutation over
// the same key groups reads one entry per key group instead of its records.
//
// The values equal the cell-by-cell computations bit for bit. A key group's
// sum adds its records' values from 0.0 in record order, as a cell does. A minimum
// or maximum fold keeps a NaN that comes first and otherwise the last value
// equal to the extreme of the values that are not NaN; each key group's run
// gives its first value and that extreme, and the groups above fold those
// in record order.
#pragma once

namespace KVOLAP {

class BasicFact;
class DPoint;
class ModifiedFact;

// For a cached basic fact that sums its records, at a point of the key
// level, whose groups own record runs: runs the pass. Answers whether the point's cell is computed
// now; false, with nothing filled, when the fact or level does not qualify.
bool fill_key_sums(BasicFact& fact, const DPoint& point);
// For a cached minimum or maximum over records of a basic fact read straight
// from the cube, `depth` being the count depth of the point: runs the pass.
// Answers as fill_key_sums (false also when the point's group has no records).
bool fill_record_extremes(ModifiedFact& fact, const DPoint& point, int depth);
// For a cached average over records of a basic fact that sums along every
// level: fills the cells still not computed at every group of the point's
// level. Answers as fill_key_sums.
bool fill_record_averages(ModifiedFact& fact, const DPoint& point, int depth);

}  // namespace KVOLAP
