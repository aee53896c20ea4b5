/*
 * Turns the upper levels of a permutation into a flat list of visible entries, shaped by collapse
 * states, flags and sort tables. The list is made lazily: a change either voids it (size -1) or,
 * for a single collapse, records the range to replace, and the next read has regenerate_entries()
 * run emit() over the whole or that range. Vectors kept per level store level l at index l + 1,
 * because index 0 belongs to the root, level -1; order_ is the exception, as its index k orders
 * the groups of level k.
 */
#include "engine/views/view_axis.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/grouping/dimension.h"
#include "engine/views/dpoint.h"
#include "engine/grouping/hyper_cube.h"
#include "engine/views/permutation.h"
#include "support/olap_exception.h"
#include "support/pvarn/format.h"
#include "support/verify.h"

namespace KVOLAP {

namespace {

constexpr unsigned kProjectionFlags = 0x1000000;

// The level takes the top byte and the group the low 24 bits: level 2, group 5 gives 0x02000005,
// and the root gives 0xff000000. A negative or larger group would overwrite the level.
int pack(int level, int group) {
  return static_cast<int>(static_cast<unsigned>(level) << 24) | group;
}

}  // namespace

// The root's collapse bit must exist before build(), which keeps index 0 when bit 0 of its flags
// is clear.
ViewAxis::ViewAxis(Permutation* permutation, int level_limit) : collapsed_(1, pvarn::bitarray(1)) {
  order_.resize(1);
  build(permutation, level_limit, 0);
}

// The group limits are checked before the first member changes, so an axis that is refused keeps
// its old state.
void ViewAxis::build(Permutation* permutation, int level_limit, int flags) {
  const std::vector<int>& chain = permutation->dimensions();
  const int d = std::clamp(level_limit, 0, static_cast<int>(chain.size()));
  const std::vector<Dimension>& levels = permutation->levels();
  // Room for the root and each group once, which is the most emit() can write: levels of 3 and 10
  // groups need 1 + 3 + 10 = 14. The array therefore never grows during generation.
  std::size_t capacity = 1;
  for (int l = 0; l < d; ++l) {
    const int groups = levels[static_cast<std::size_t>(l + 1)].group_count();
    if (groups > kMaxGroups)
      throw limits_error(0x1000002,
                         pvarn::strprintf("A view axis level has more than %d groups", kMaxGroups));
    capacity += static_cast<std::size_t>(groups);
  }
  // 127 levels of at most 2^24 groups each stay below 2^31.
  verify(capacity <= static_cast<std::size_t>(INT32_MAX));
  invalidate();
  entries_.assign(capacity, 0);
  permutation_ = permutation;
  level_flags_.assign(static_cast<std::size_t>(d) + 1, 0);

  const std::vector<int> dims(chain.begin(), chain.begin() + d);
  // Counts the leading levels whose states can stay. From {4, 2, 6} to {4, 1, 6} just level 0 is
  // kept; dimension 6 is in the same place, but its groups now lie under other parents.
  std::size_t keep = 0;
  if (!(flags & 1)) {
    // A kept state must still have one bit per group of its level.
    while (keep < dims.size() && keep < dims_.size() && dims[keep] == dims_[keep] &&
           keep + 1 < collapsed_.size() &&
           collapsed_[keep + 1].size() == static_cast<std::size_t>(levels[keep + 1].group_count()))
      ++keep;
  }
  collapsed_.resize(keep + 1);
  if (flags & 1) collapsed_[0] = pvarn::bitarray(1);
  for (std::size_t l = keep; l < dims.size(); ++l)
    collapsed_.emplace_back(static_cast<std::size_t>(levels[l + 1].group_count()));

  if (dims != dims_) {
    record_type_ =
        d == 0 ? ovt::SType()
               : make_projection_type(*permutation->cube()->record_type, dims, kProjectionFlags);
    dims_ = dims;
  }
  // The sort tables hold positions among the groups of the old permutation, so they cannot outlive
  // it. An empty table means natural order.
  sort_fact_ = -1;
  sort_coordinates_.clear();
  order_.assign(static_cast<std::size_t>(d) + 1, {});
}

// Writes the subtree of group g at level l, going down r more levels, and returns the next free
// position. Children come first, so a member's own entry follows them as their total.
int ViewAxis::emit(int position, int r, int l, int g) const {
  if (r > 0 && !collapsed_[static_cast<std::size_t>(l + 1)].test(static_cast<std::size_t>(g))) {
    const Dimension* level = &permutation_->levels()[static_cast<std::size_t>(l + 1)];
    const int c0 = Dimension::first_descendant(level, g, 0);
    const int n = Dimension::descendants_end(level, g, 0) - c0;
    // The flags that count are those of the children's level, joined with the axis flags.
    const int f = level_flags_[static_cast<std::size_t>(l + 2)] | flags_;
    const std::vector<int>& order = order_[static_cast<std::size_t>(l + 1)];
    // The table holds offsets from the parent's first child. With c0 = 10 and offsets {2, 0, 1}
    // the groups come out as 12, 10, 11, and reversed as 11, 10, 12.
    const int* t = order.empty() ? nullptr : order.data() + c0;
    for (int i = 0; i < n; ++i) {
      const int j = f & kAxisReverse ? n - 1 - i : i;
      position = emit(position, r - 1, l + 1, c0 + (t ? t[j] : j));
    }
    // Reached by expanded members alone, so a collapsed member or one at the last level still gets
    // its entry.
    if (f & kAxisHideTotals) return position;
  }
  entries_[static_cast<std::size_t>(position)] = pack(l, g);
  deepest_ = std::max(deepest_, l);
  return position + 1;
}

void ViewAxis::regenerate_entries() const {
  if (size_ < 0) {
    deepest_ = -1;
    // The root has children exactly when some key group is visible.
    if (permutation_->key_level().group_count() > 0) {
      size_ = emit(0, levels(), -1, 0);
    } else {
      // Without key groups even the root has no entry, and the last shown level is reported as the
      // deepest.
      size_ = 0;
      deepest_ = levels() - 1;
    }
  } else if (pending_start_ >= 0) {
    const int s = pending_start_, e = pending_end_;
    int* entries = entries_.data();
    const int tail = size_ - e;
    const int capacity = static_cast<int>(entries_.size());
    int moved = e;  // where the tail stands now
    // A range of one entry may grow over what follows. With capacity 14, size 5 and range [1, 2),
    // the 3 tail entries move to 11..13, and emit() may fill 1..10 before they return.
    if (e - s < 2) {
      // Expanding: make room by parking the tail at the end of the array.
      std::memmove(entries + capacity - tail, entries + e,
                   sizeof(int) * static_cast<std::size_t>(tail));
      moved = capacity - tail;
    } else {
      // A longer range shrinks to the collapsed member's single entry, so the tail can stay put.
      // The deepest level may drop, hence the new count over the entries outside the range.
      deepest_ = -1;
      for (int i = 0; i < s; ++i) deepest_ = std::max(deepest_, level_of(entries[i]));
      for (int i = e; i < size_; ++i) deepest_ = std::max(deepest_, level_of(entries[i]));
    }
    // The levels left below the member: with 3 levels and a member at level 0, emit() goes down 2
    // more.
    const int end = emit(s, levels() - pending_level_ - 1, pending_level_, pending_group_);
    verify(end <= moved);
    std::memmove(entries + end, entries + moved, sizeof(int) * static_cast<std::size_t>(tail));
    size_ = end + tail;
  }
  pending_start_ = pending_end_ = -1;
}

void ViewAxis::throw_index_out_of_range() {
  throw olap_error<std::out_of_range>(0x4000a, "Axis index is out of range");
}

// Acts on the ancestor of the entry at level depth, or on the entry itself when depth is its own
// level, and answers the state before the call. The root is out of reach here, as a negative depth
// is refused.
bool ViewAxis::collapse(int position, int depth, bool toggle, bool collapse) {
  const auto [l, g] = entry(position);
  if (depth < 0 || depth > l) return false;
  const int m = depth == l ? g : DPoint(Group{permutation_, l, g}).group_at_level(depth);
  pvarn::bitarray& bits = collapsed_[static_cast<std::size_t>(depth + 1)];
  const bool was = bits.test(static_cast<std::size_t>(m));
  if (toggle) collapse = !was;
  if (collapse == was) return was;
  bits.set(static_cast<std::size_t>(m), collapse);
  simple_vector<int> coordinates(static_cast<std::size_t>(depth + 1));
  DPoint(Group{permutation_, depth, m}).group_coordinates(coordinates.slice(), false);
  // extent() brings the list up to date first, so an earlier pending range is used up before this
  // one is recorded and one range is enough.
  const auto [first, end] = extent(coordinates, false);
  if (first >= 0) {
    pending_start_ = first;
    pending_end_ = end;
    pending_level_ = depth;
    pending_group_ = m;
  }
  ++changes_;
  return was;
}

bool ViewAxis::collapsed(int position) const {
  const auto [l, g] = entry(position);
  return collapsed_[static_cast<std::size_t>(l + 1)].test(static_cast<std::size_t>(g));
}

void ViewAxis::collapse_level(int level, bool collapse) {
  if (level < -1 || level >= levels())
    throw_out_of_range(0x40006, "Dimension level %d is out of range", level);
  pvarn::bitarray& bits = collapsed_[static_cast<std::size_t>(level + 1)];
  const std::size_t set = bits.count();
  // Nothing to do when the bits already agree: for 10 groups, 10 set bits when collapsing or none
  // when expanding.
  if (set == (collapse ? bits.size() : 0)) return;
  bits = pvarn::bitarray(bits.size(), collapse);
  // The members concerned are spread over the list, so one pending range could not describe them.
  invalidate();
}

std::pair<int, int> ViewAxis::extent(const simple_vector<int>& coordinates,
                                     bool by_dimension) const {
  const DPoint point = permutation_->point(coordinates, by_dimension);
  const int n = levels();
  // The permutation's chain can go deeper than the levels shown, so a valid point may still have
  // no place here.
  if (point.group < 0 || point.level >= n) return {-1, -1};
  regenerate();
  if (size_ == 0) return {-1, -1};
  // [low, high] of the groups covered at each level; empty above the point.
  std::vector<std::pair<int, int>> bounds(static_cast<std::size_t>(n) + 1, {0, -1});
  // For group 2 of level 0 with children 5..7, index 1 holds {2, 2} and index 2 holds {5, 7},
  // while the root's {0, -1} matches nothing.
  bounds[static_cast<std::size_t>(point.level + 1)] = {point.group, point.group};
  const Dimension* level = &permutation_->levels()[static_cast<std::size_t>(point.level + 1)];
  for (int l = point.level + 1, depth = 0; l < n; ++l, ++depth)
    bounds[static_cast<std::size_t>(l + 1)] = {
        Dimension::first_descendant(level, point.group, depth),
        Dimension::descendants_end(level, point.group, depth) - 1};
  auto covered = [&bounds](int e) {
    const auto [low, high] = bounds[static_cast<std::size_t>(level_of(e) + 1)];
    return group_of(e) >= low && group_of(e) <= high;
  };
  const int* first = entries_.data();
  const int* last = first + size_;
  // The start needs a linear search, since uncovered entries stand on both sides. From there
  // emit() has written the subtree as one block, so its end can be found by bisection.
  const int* begin = std::find_if(first, last, covered);
  if (begin == last) return {-1, -1};
  const int* end = std::partition_point(begin, last, covered);
  return {static_cast<int>(begin - first), static_cast<int>(end - first)};
}

int ViewAxis::set_flags(int mask, bool on) {
  const int previous = flags_;
  flags_ = on ? flags_ | mask : flags_ & ~mask;
  if (flags_ != previous) invalidate();
  return previous;
}

int ViewAxis::set_entry_flags(int level, int mask, bool on) {
  if (level < -1 || level >= levels()) return flags_;
  int& word = level_flags_[static_cast<std::size_t>(level + 1)];
  const int previous = flags_ | word;
  word = on ? word | mask : word & ~mask;
  // Compares the effective flags: setting a bit that the axis flags already hold changes no entry
  // and keeps the list.
  if ((flags_ | word) != previous) invalidate();
  return previous;
}

// Searches the shown levels alone; false tells the caller to try the other axis.
bool ViewAxis::set_dim_flags_by_number(int dimension, int mask, bool on) {
  const auto it = std::find(dims_.begin(), dims_.end(), dimension);
  if (it == dims_.end()) return false;
  set_entry_flags(static_cast<int>(it - dims_.begin()), mask, on);
  return true;
}

// Also drops a pending range, whose positions refer to the list being discarded.
void ViewAxis::invalidate() {
  size_ = -1;
  deepest_ = -1;
  pending_start_ = pending_end_ = -1;
  ++changes_;
}

void ViewAxis::set_sorting(int fact, std::vector<int> coordinates, order_table_t table) {
  sort_fact_ = fact;
  sort_coordinates_ = std::move(coordinates);
  order_ = std::move(table);
  // The first empty array ends the table.
  const auto null = std::find_if(order_.begin(), order_.end(),
                                 [](const std::vector<int>& a) { return a.empty(); });
  // A table {a, empty, c} keeps just a; deeper levels fall back to natural order. The resize gives
  // emit() an array to look at for each level.
  order_.erase(null, order_.end());
  order_.resize(dims_.size() + 1);
  invalidate();
}

void ViewAxis::clear_sorting() {
  sort_fact_ = -1;
  sort_coordinates_.clear();
  order_.assign(dims_.size() + 1, {});
}

// The vector has its full capacity, not the visible size: entries from size_ on are leftovers and
// must not be read.
const std::vector<int>& ViewAxis::entries() const {
  regenerate();
  return entries_;
}

// The value is a by-product of emit(), so the list must be current before it is read.
int ViewAxis::deepest_level() const {
  regenerate();
  return deepest_;
}

}  // namespace KVOLAP
