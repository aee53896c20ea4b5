// A grouping level of a permutation (KVOLAP::Dimension).
//
// A level holds a table of group entries (GroupData) and the fact value
// caches of its groups (FactData). Both are counted and shared between the
// permutations that have the level in common; a holder calls detach() before
// changing either. A Dimension itself is a small value: copying it shares
// both parts. A record level's entries may be laid out late (see
// GroupData::defer): the permutations sharing such a level fill it in place,
// on the thread that uses them, when the first of them reads its entries.
// The owning permutation decides what the entries mean at each level (see
// permutation.h); the navigation helpers here read a contiguous array of
// levels, each level followed by the one below it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/facts/level_fact_data.h"
#include "engine/data/simple_vector.h"
#include "engine/data/work_memory.h"
#include "support/pvarn/smart_ptr.h"

namespace KVOLAP {

class HyperCube;
class Permutation;

// One group entry. link > 0: link - 1 is the index of the first child in the
// next level. link < 0: -link - 1 is the position of the first record in the
// record level; in the record level a run of L equal records starts with
// -(L + 1) and every other entry holds -1; a key level's end entry holds
// -(position where the runs of its selected groups end + 1). first: a record number in levels
// flagged as holding record numbers, else the index of the first key group.
struct GroupHeader {
  std::int32_t link;
  std::int32_t first;
};

class Dimension {
 public:
  class GroupData : public PTRefCountImp<PInterlockedCounter> {
   public:
    // `groups` + 1 entries (none for -1), all selected, uninitialised.
    explicit GroupData(int groups);
    // Copies every entry (laying out a deferred source first); selects as
    // many as the source selects. The record-numbers flag is kept when the
    // source has it and `keep_flag`.
    GroupData(const GroupData& source, bool keep_flag);
    GroupData& operator=(const GroupData&) = delete;

    int group_count() const { return static_cast<int>(selected.size()) - 1; }
    // Selects the first n entries.
    void select(std::size_t n) { selected = simple_slice<GroupHeader>(entries.begin(), n); }

    // Defers the layout of a record level: its entries but the end entry
    // (written now) become the runs of `source` that start at the positions
    // in `runs` (negative ones skipped), one after another, each as long as
    // its head entry says. Nothing is copied until lay_out(); the entries'
    // address stays the same.
    void defer(PTDirectSmartPtr<GroupData> source, work_array<int> runs);
    bool deferred() const { return deferred_ != nullptr; }
    // The deferred layout's source and run positions; null when none.
    PTDirectSmartPtr<GroupData> deferred_source() const {
      return deferred_ ? deferred_->source : PTDirectSmartPtr<GroupData>();
    }
    const work_array<int>* deferred_runs() const { return deferred_ ? &deferred_->runs : nullptr; }
    // Fills the entries of a deferred layout; nothing otherwise. Whoever
    // reads a record level's entries calls it first.
    void lay_out() const {
      if (deferred_) fill_deferred();
    }

    work_array<GroupHeader> entries;
    simple_slice<GroupHeader> selected;  // the leading entries in use, end entry included
    bool record_numbers = false;

   private:
    struct Deferred {
      PTDirectSmartPtr<GroupData> source;
      work_array<int> runs;
    };
    void fill_deferred() const;

    // A layout still to make; the entries then hold only the end entry.
    mutable std::unique_ptr<Deferred> deferred_;
  };
  using FactData = LevelFactData;

  // detach() flags.
  enum : unsigned { kDetachFacts = 1, kDetachGroups = 2, kKeepRecordFlag = 4 };

  Dimension() = default;
  // A new level of `groups` groups of the owner's cube. An identity level
  // holds record numbers: entry i is {-(i + 1), i}, the end entry included.
  Dimension(const Permutation& owner, int level, int groups, bool identity, bool single_records);
  // The building constructor: the key level of a permutation over `dims`
  // derived from `source`, whose chain shares its first `prefix` dimensions
  // with `dims`. The source's key groups (visible and hidden) are copied and
  // the visible ones re-sorted by `dims` inside each group of the source's
  // level prefix - 1. Fills `differences` as Permutation::differences()
  // would for the new order when the keys pack; leaves it empty otherwise.
  // Sets origin[k] to the source's index of visible key group k and runs[k]
  // to its record count.
  Dimension(const Permutation& source, const simple_vector<int>& dims, int prefix,
            work_vector<int>& differences, work_vector<int>& origin, work_array<int>& runs);

  // Copy-on-write: gives this level its own fact data when it is shared and,
  // with kDetachGroups, its own group table (record-numbers flag kept only
  // with kKeepRecordFlag).
  void detach(unsigned flags);

  int group_count() const { return groups->group_count(); }
  // Reads the entries as they stand: a caller that may meet a record level
  // lays it out first (GroupData::lay_out).
  const GroupHeader& entry(int g) const { return groups->selected[static_cast<std::size_t>(g)]; }
  bool holds_records() const { return groups->record_numbers; }

  // The index, in the level depth + 1 below `level`, of the first descendant
  // of group `entry`. `level` points into a contiguous level array.
  static int first_descendant(const Dimension* level, int entry, int depth);
  // One past the last such descendant. Reads no record level: a key level's
  // end entry holds where the runs of its selected groups end.
  static int descendants_end(const Dimension* level, int entry, int depth);

  HyperCube* cube = nullptr;
  int level = -1;  // the cube dimension that splits at this level; -1 root or key, -2 records
  PTDirectSmartPtr<GroupData> groups;
  PTDirectSmartPtr<FactData> facts;
};

}  // namespace KVOLAP
