// One axis of a view (KVOLAP::ViewAxis): the visible members of the axis's
// drill-down tree over one permutation of the slice, in display order.
//
// Each visible entry is one member's total (level, group); a member's total
// follows its details and the grand total (level -1) comes last. Members can
// be collapsed one by one or level by level; flags reverse the order of
// members and hide totals; a per-level order table, set by sorting, changes
// the order of siblings. Entries are regenerated lazily: a collapse change
// leaves a pending range that the next size, entry or extent call rebuilds in
// place. The axis belongs to its view; the permutation belongs to the slice.
// Main thread only.
#pragma once

#include <utility>
#include <vector>

#include "engine/data/simple_vector.h"
#include "support/ovt/type.h"
#include "support/pvarn/bitarray.h"

namespace KVOLAP {

class Permutation;

// Axis flag bits; the view's flag words use the same bits.
enum axis_flags : int {
  kAxisReverse = 1,       // members in reverse order
  kAxisHideTotals = 2,    // members' own (total) entries hidden
  kAxisNoGrandTotal = 4,  // a trailing grand total is not counted
};

class ViewAxis {
 public:
  // Group indexes of a level must stay below this to be packed in an entry.
  static constexpr int kMaxGroups = 1 << 24;
  // Per level from 0: slot (first child of a parent + j) holds the offset,
  // among that parent's children, of the child listed j-th. The first
  // empty array ends the table: natural order from that level on.
  using order_table_t = std::vector<std::vector<int>>;

  ViewAxis(Permutation* permutation, int level_limit);
  ViewAxis(const ViewAxis&) = delete;
  ViewAxis& operator=(const ViewAxis&) = delete;

  // (Re)builds over `permutation` with at most `level_limit` levels. Flags
  // bit 0 forgets the collapse states; otherwise the states of the leading
  // levels whose dimensions did not change are kept. Always clears sorting.
  // Throws limits_error 0x1000002 when a level has more than kMaxGroups groups.
  void build(Permutation* permutation, int level_limit, int flags);

  // The number of visible entries.
  int size() const {
    regenerate();
    if ((flags_ & kAxisNoGrandTotal) && size_ > 0 && levels() > 0 &&
        level_of(entries_[static_cast<std::size_t>(size_ - 1)]) == -1)
      return size_ - 1;
    return size_;
  }
  // (level, group) of the entry. Throws 0x4000a "Axis index is out of range".
  std::pair<int, int> entry(int position) const {
    if (position < 0 || position >= size()) throw_index_out_of_range();
    const int e = entries_[static_cast<std::size_t>(position)];
    return {level_of(e), group_of(e)};
  }
  // Sets, clears or toggles the collapse state of the member at level
  // `depth` on the path of the entry; answers whether it was collapsed
  // before. A depth outside 0 .. the entry's level changes nothing (false).
  bool collapse(int position, int depth, bool toggle, bool collapse);
  // Whether the member of the entry (at the entry's own level) is collapsed.
  bool collapsed(int position) const;
  // Collapses or expands every member of a level (-1: the grand total).
  // Throws 0x40006 "Dimension level %d is out of range".
  void collapse_level(int level, bool collapse);
  // [first, end) of the entries covered by the point with these coordinates
  // (by level, or indexed by dimension number); (-1, -1) when the point does
  // not exist or shows no entry.
  std::pair<int, int> extent(const simple_vector<int>& coordinates, bool by_dimension) const;

  // Set or clear `mask` in the axis flags; answers the previous flags.
  int set_flags(int mask, bool on);
  // Set or clear `mask` in the flags of `level` (-1 .. dimensions - 1; any
  // other level changes nothing); answers the previous (axis flags | level
  // flags).
  int set_entry_flags(int level, int mask, bool on);
  // set_entry_flags on the level of the dimension; false when the axis does
  // not hold it.
  bool set_dim_flags_by_number(int dimension, int mask, bool on);
  // Forces a full regeneration of the entries.
  void invalidate();

  // Sorting: the fact, the sort point's coordinates and the order table take
  // effect at once (the entries are regenerated).
  void set_sorting(int fact, std::vector<int> coordinates, order_table_t table);
  void clear_sorting();

  Permutation* permutation() const { return permutation_; }
  const std::vector<int>& dimensions() const { return dims_; }
  const ovt::SType& record_type() const { return record_type_; }
  // The packed entries (level << 24 | group), regenerated; the first
  // size() (plus a hidden trailing grand total) are in use.
  const std::vector<int>& entries() const;
  int deepest_level() const;
  int change_counter() const { return changes_; }
  int sort_fact() const { return sort_fact_; }
  const std::vector<int>& sort_coordinates() const { return sort_coordinates_; }
  const order_table_t& order_table() const { return order_; }

 private:
  // Writes the entries of the subtree of group g of level l, remaining depth
  // r, from `position`; answers the next free position.
  int emit(int position, int r, int l, int g) const;
  // Brings the entries up to date; cheap when nothing is pending, as every
  // cell's lookup finds.
  void regenerate() const {
    if (size_ < 0 || pending_start_ >= 0) regenerate_entries();
  }
  void regenerate_entries() const;
  [[noreturn]] static void throw_index_out_of_range();
  // A packed entry's parts.
  static int level_of(int entry) { return entry >> 24; }
  static int group_of(int entry) { return entry & (kMaxGroups - 1); }
  int levels() const { return static_cast<int>(dims_.size()); }

  Permutation* permutation_ = nullptr;  // not counted: the slice holds it
  std::vector<int> dims_;
  // Lazily regenerated state.
  mutable std::vector<int> entries_;  // capacity = entries_.size()
  mutable int deepest_ = -1;
  mutable int size_ = -1;
  mutable int pending_start_ = -1;
  mutable int pending_end_ = -1;
  mutable int pending_level_ = 0;
  mutable int pending_group_ = 0;
  int flags_ = 0;
  ovt::SType record_type_;
  int changes_ = 0;
  std::vector<int> level_flags_;            // index level + 1
  std::vector<pvarn::bitarray> collapsed_;  // index level + 1
  int sort_fact_ = -1;
  std::vector<int> sort_coordinates_;
  order_table_t order_;
};

}  // namespace KVOLAP
