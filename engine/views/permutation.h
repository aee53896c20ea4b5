// A permutation: the records of a hypercube grouped along an ordered list of
// dimensions, the chain.
//
// Level k (0 .. n-1) has one group per distinct combination of the codes of
// the first k + 1 chain dimensions; above level 0 sits the root (level -1,
// one group, the grand total); below the deepest chain level sit the key
// level, one group per distinct combination of all grouping dimensions, and
// the record level, the records sorted by key: the runs of the key
// groups follow one another in the key level's storage order (visible key
// groups, then hidden ones), so the records beneath any group are one range
// of record positions, in derived permutations too. The levels vector holds
// them indexed by level + 1: root, chain levels, key level, record level.
// When the chain alone separates every key, the deepest chain level is the
// key level itself and the vector has n + 2 entries.
//
// Entries of the root and chain levels: link - 1 is the first child in the
// level below, first the index of the first key group. Key level: link is
// -(position of the first record in the record level + 1), first the
// representative record; its end entry's link is -(position where the
// selected key groups' runs end + 1). Key groups are ascending by the
// chain's codes, so every group owns a contiguous run of key groups.
//
// A derived permutation whose key groups take a new order defers copying
// the records into it (Dimension::GroupData::defer): the key level's
// positions are set at once, the record level's entries on first read.
// Readers of record entries lay the level out first: record_level(),
// representative_record(), the fact cursors' readers of `records`.
//
// A permutation is counted and used on one thread. It owns its levels;
// derived permutations share level parts and never write a shared part (see
// Dimension::detach). It is a client of its fact set, which keeps the cube
// alive, and keeps a cache line set up on every level for each fact in use.
// Dimension filters hide key groups; the hidden ones stay in the key level's
// storage behind its selected entries.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <utility>
#include <vector>

#include "engine/grouping/dimension.h"
#include "engine/facts/fact_set.h"
#include "engine/facts/key_statistics.h"
#include "engine/data/simple_vector.h"
#include "engine/data/work_memory.h"
#include "support/pvarn/bitarray.h"
#include "support/pvarn/smart_ptr.h"
#include "support/pvarn/timer.h"

namespace KVOLAP {

class DPoint;
class HyperCube;
class Slice;

class FactDescriptor;

class Permutation : public PTRefCountImp<PInterlockedCounter>, public FactSet::Client {
 public:
  // Value states of present_values().
  enum : unsigned char { kPresent = 1, kFiltered = 2, kAbsent = 4 };

  // Groups the records of the cube of the fact set's registry by
  // `dimensions` (the chain) over the grouping dimensions `all_dimensions`,
  // which must contain the chain. `levels` limits the deepest grouping level.
  // Throws the cube's errors for invalid lists and 0x10005 when a chain
  // dimension is not a grouping dimension.
  Permutation(PTDirectSmartPtr<FactSet> facts, const simple_vector<int>& dimensions,
              const simple_vector<int>& all_dimensions, unsigned levels);
  // The same records regrouped by a new chain over the parent's grouping
  // dimensions; shares what the common leading part of the chains allows.
  Permutation(const Permutation& parent, const simple_vector<int>& dimensions, unsigned levels);
  // The key groups beneath a group point, grouped by `dimensions`; no check
  // of the dimensions. REQUIRES: a group point (group >= 0).
  Permutation(const DPoint& point, const simple_vector<int>& dimensions, unsigned levels);
  Permutation(const Permutation&) = delete;
  Permutation& operator=(const Permutation&) = delete;
  ~Permutation() override;

  // The group of level size - 1 whose chain codes are the coordinates, or
  // -1 - (last coordinate) when there is none (-1 when a coordinate is
  // negative); 0 (the root) for no coordinates. Throws 0x10006 for more coordinates than chain
  // dimensions.
  int find_group(const simple_vector<int>& coordinates) const;
  // The child of group `group` of level `level` whose code of the next chain
  // dimension is `code`, else -1 - code; a `hint` that names that child
  // spares the search. REQUIRES: -1 <= level < chain size - 1.
  int child_group(int level, int group, int code, int hint = -1) const;
  // The code of the level's own chain dimension at each selected group of
  // chain level `level`. REQUIRES: 0 <= level < chain size.
  const int* level_codes(int level) const {
    const auto l = static_cast<std::size_t>(level);
    return l < level_codes_.size() && !level_codes_[l].empty() ? level_codes_[l].data()
                                                               : make_level_codes(level);
  }
  // The point of the coordinates: codes in chain order, or (by_dimension)
  // indexed by cube dimension number with -1 for a dimension not fixed, read
  // along the chain up to the first chain dimension not fixed.
  DPoint point(const simple_vector<int>& coordinates, bool by_dimension) const;

  // Filters: a set bit hides the records with that value code. All throw
  // 0x40005 for a dimension number not below the cube's dimension count.
  pvarn::bitarray filter(unsigned dimension);
  bool is_filtered(unsigned dimension);
  bool has_filters() const;
  // The values of the dimension whose state is in `states` (kPresent,
  // kFiltered, kAbsent; higher bits ignored).
  pvarn::bitarray present_values(unsigned dimension, unsigned char states);
  // Replaces the dimension's filter (empty: nothing filtered) and regroups;
  // answers {key groups hidden, key groups shown again}. Throws 0x10007 when
  // a non-empty filter's length is not the dimension's cardinality.
  std::pair<int, int> set_filter(int dimension, const pvarn::bitarray& values);

  // Sets up (added) or drops the cache lines of the facts on every level.
  void facts_changed(bool added, FactSet::iterator first, FactSet::iterator last) override;
  // Drops the lines of the facts in use whose flags contain `mask` (but not
  // those of statistics over the records or key groups of a basic fact,
  // whose values depend on the records beneath a group alone), then sets up
  // every fact in use again.
  void refresh_facts(unsigned mask);
  // Gives every level but the record level new, empty fact caches and sets
  // up the facts in use, and the key groups a new statistics store. Other
  // permutations that shared them keep theirs.
  void reset_fact_caches();

  // The statistics of the key groups' records, shared with the permutations
  // this one derives from or that derive from it; never null.
  KeyStatistics& key_statistics() const { return *key_statistics_; }
  // The number in key_statistics() of the key level's group k: key_origin()[k],
  // or k itself when the list is empty; a k past a non-empty list, or with a
  // negative number, has none.
  const work_vector<int>& key_origin() const { return *key_origin_; }

  HyperCube* cube() const { return cube_; }
  const std::vector<int>& dimensions() const { return chain_; }
  const std::vector<int>& grouping_dimensions() const { return grouping_; }
  const std::vector<int>& group_counts() const { return group_counts_; }
  int key_count() const { return key_count_; }
  int deepest_level() const { return deepest_; }
  void set_deepest_level(int level) { deepest_ = level; }
  Slice* slice() const { return slice_; }
  void set_slice(Slice* slice) { slice_ = slice; }
  const std::vector<Dimension>& levels() const { return levels_; }
  const Dimension& key_level() const { return key_level_; }
  // The record level, laid out.
  const Dimension& record_level() const;
  double sort_time() const { return sort_time_; }
  double level_time() const { return level_time_; }

  // The representative record of group g of level `level` (-1 .. chain
  // size + 1, the record level laid out first).
  int representative_record(int level, int g) const;

 private:
  // Rebuilds what the new chain changes of the parent's levels; the chains
  // share their first p dimensions.
  void rebuild_from(const Permutation& parent, const simple_vector<int>& dimensions, int p);
  // level_codes() when they are not made yet.
  const int* make_level_codes(int level) const;
  // Validates the lists against the cube and the chain against the grouping.
  void check_dimensions() const;
  // Sorts the records by the grouping dimensions and builds the key level
  // and its statistics store (filled for the columns the facts fold, where
  // the sort can); answers differences() of the new key level.
  work_vector<int> split_records(const FactSet& facts);
  // For each pair of adjacent key groups, the first chain index at which
  // their codes differ (chain size if none).
  work_vector<int> differences() const;
  // Counts the groups of the chain levels from level f and settles the
  // levels vector's shape.
  void count_groups(int f, const work_vector<int>& differences);
  // Builds the levels from level f (-1: with a new root).
  void build_levels(int f, const work_vector<int>& differences);
  // The key level as the caller's level constructor left it: closing entry
  // {-(end + 1), G} for the G selected key groups whose runs end at `end`.
  void close_key_level(int end);
  // Makes the record runs of the key groups (visible, then hidden) follow
  // one another in the key level's storage order, so the records beneath
  // any group are one range of record positions, and sets the key level's
  // end entry. Defers a new record level when the current one does not
  // serve; the key level must be private. `origin` (the selected key groups'
  // indexes in the key level of the parent whose record level this one
  // shares) lets a parent's deferred record level stay deferred; without it
  // that level is laid out first. `counts`, when given, holds the selected key
  // groups' record counts.
  void lay_out_records(const work_vector<int>* origin, const work_array<int>* counts);

  // Fact cache steps.
  void prepare_fact(int fact);
  void prepare_line(Dimension& level, const FactDescriptor& fact);
  void drop_line(int line);
  bool aggregates_uniformly(const FactDescriptor& fact) const;

  // Filter steps.
  pvarn::bitarray& filter_slot(unsigned dimension);
  int remove_groups(int dimension, const pvarn::bitarray& removed);
  int restore_groups(int dimension, const pvarn::bitarray& released);
  void rebuild_key_level(int removed, int restored);
  void regroup();

  HyperCube* cube_;
  Slice* slice_ = nullptr;
  PCPUTimer timer_;
  double sort_time_ = 0;
  double level_time_ = 0;
  std::vector<int> chain_;
  std::vector<int> group_counts_;
  std::vector<int> grouping_;
  int key_count_ = 0;
  int deepest_ = -1;
  Dimension record_level_;
  Dimension key_level_;
  std::vector<Dimension> levels_;
  // level_codes() per chain level, made on first use; cleared whenever the
  // levels are rebuilt.
  mutable std::vector<std::vector<int>> level_codes_;
  PTDirectSmartPtr<KeyStatistics> key_statistics_;
  // Shared with the permutations derived with the same key level; never null.
  std::shared_ptr<const work_vector<int>> key_origin_ = std::make_shared<work_vector<int>>();
  std::vector<pvarn::bitarray> filters_;
  std::vector<int> hidden_order_;
  std::vector<pvarn::bitarray> present_;
};

// Throws 0x40005 "the dimension number '%d' is not a member of the permutation".
[[noreturn]] void throw_dim_not_in_permutation(int dimension);

// The diagnostic dump: cube size and cardinalities, chain, group counts, times.
std::ostream& operator<<(std::ostream& out, const Permutation& permutation);

}  // namespace KVOLAP
