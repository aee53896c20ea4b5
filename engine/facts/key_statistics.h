// Statistics of the records of each key group, over the cube's fact
// columns, shared by permutations that have the same key groups.
//
// A permutation derived from another by a new chain has the same key groups
// as its parent, each with its records in the same order; only the order of
// the key groups differs. A pass over the records of one of them (see
// record_statistics.h) keeps here, for each key group, what the folds over
// its records give; a later pass of any permutation that shares the store
// reads these entries instead of the records, which lie scattered in the
// cube's columns. Key groups are numbered as in the key level of the
// permutation that made the store; a sharer maps its own key groups to
// those numbers. An entry depends on its key group's records alone, so it
// stays valid whatever the sharers' chains; a permutation whose key groups
// change (filters, new caches) takes a new store.
//
// Counted; shared by the permutations of one thread.
#pragma once

#include <cmath>
#include <deque>
#include <vector>

#include "engine/data/work_memory.h"
#include "support/pvarn/smart_ptr.h"

namespace KVOLAP {

class KeyStatistics : public PTRefCountImp<PInterlockedCounter> {
 public:
  // The folds over one key group's values in record order: the first
  // value, the extremes of the values that are not NaN (the last value when
  // every one is NaN) and the sum from 0.0.
  struct Entry {
    double first, lo, hi, sum;
  };
  // Folds v into a key group's entry as its values come in record order
  // (fresh: v is the first). Past leading NaNs the extremes start at the
  // first other value and never take a NaN again; ties take the later value.
  static void fold(Entry& e, bool fresh, double v) {
    if (fresh) {
      e = {v, v, v, 0.0 + v};
      return;
    }
    if (std::isnan(e.lo)) {
      e.lo = e.hi = v;
    } else {
      e.lo = e.lo >= v ? v : e.lo;
      e.hi = v >= e.hi ? v : e.hi;
    }
    e.sum += v;
  }
  // The entries of one cube fact column; filled[k] tells whether entry k
  // holds key group k's values.
  struct Column {
    int column;
    work_array<Entry> entries;
    std::vector<unsigned char> filled;
  };

  // A store for key groups 0 .. keys - 1.
  explicit KeyStatistics(int keys) : keys_(keys < 0 ? 0 : keys) {}
  KeyStatistics(const KeyStatistics&) = delete;
  KeyStatistics& operator=(const KeyStatistics&) = delete;

  int key_count() const { return keys_; }
  // The entries of fact column `column`, made with none filled on first use.
  Column& column(int column);
  // Takes every key group's entry of fact column `column` at once.
  // REQUIRES: key_count() entries, no entries of the column yet.
  void adopt(int column, work_array<Entry> entries);

 private:
  int keys_;
  std::deque<Column> columns_;  // a deque: references stay valid as it grows
};

}  // namespace KVOLAP
